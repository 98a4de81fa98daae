// EventReader::refresh over arbitrary file contents. The first input byte picks the scenario and a split point; the
// rest is the file. Reading in two pieces, or reading a file that then shrinks, must end exactly where one read of
// the final content ends, and that must equal the plain value-tree reading applied line by line.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "progress/events.hpp"
#include "reference_events.hpp"
#include "test_files.hpp"

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

const std::string& events_path()
{
    static const fixtures::TempFolder folder; // removed when the fuzzer exits
    static const std::string path = (folder.path / "events.jsonl").string();
    return path;
}

void write(std::string_view bytes, const char* mode)
{
    std::FILE* file = std::fopen(events_path().c_str(), mode);
    check(file != nullptr);
    check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    std::fclose(file);
}

// What the file's content must give: every complete line through the plain reading, from a fresh model.
void expect_content(const EventReader& reader, const ProgressModel& model, std::string_view content)
{
    ProgressModel expected;
    std::size_t begin = 0;
    for (std::size_t line_feed; (line_feed = content.find('\n', begin)) != std::string_view::npos;) {
        reference_apply_line(expected, content.data() + begin, content.data() + line_feed);
        begin = line_feed + 1;
    }
    check(same_model(model, expected));
    check(reader.read_offset == static_cast<int64_t>(content.size()));
    check(reader.pending_bytes == content.substr(begin));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const unsigned selector = data[0];
    const std::string_view content(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = content.size() * (selector >> 1) / 127;

    EventReader reader{events_path()};
    ProgressModel model; // fresh, so that the shrink's reset leaves the same start as the reference

    if ((selector & 1) == 0) {
        // Appended in two pieces with a refresh after each.
        write(content.substr(0, split), "wb");
        refresh(reader, model);
        expect_content(reader, model, content.substr(0, split));
        write(content.substr(split), "ab");
        refresh(reader, model);
        expect_content(reader, model, content);
    } else {
        // Read whole, then the file is rewritten shorter: reset and read again within the same refresh.
        write(content, "wb");
        refresh(reader, model);
        expect_content(reader, model, content);
        const std::string_view shorter = content.substr(0, split);
        write(shorter, "wb");
        refresh(reader, model);
        if (shorter.size() < content.size())
            expect_content(reader, model, shorter);
        else
            expect_content(reader, model, content);
    }
    // Removed after every input: libFuzzer ends the process without running static destructors.
    std::remove(events_path().c_str());
    return 0;
}
