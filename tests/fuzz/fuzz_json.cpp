// The JSON reader over arbitrary bytes: no crash, no read outside the range, and every way of reading a line agrees
// (the full parse, skipping, and the event line reader against the plain value-tree reading of the rules).

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "progress/events.hpp"
#include "progress/json.hpp"
#include "setup/default_steps.hpp"
#include "reference_events.hpp"

namespace {

const char start_line[] =
    R"({"type":"start","t":100,"steps":[{"id":"a","label":"A"},{"id":"compile","label":"C"},{"id":"","label":"E"}]})";

void check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;

    JsonValue value;
    const char* parsed = begin;
    const bool ok = parse_json_value(parsed, end, value);
    if (ok) {
        check(parsed > begin && parsed <= end);
        // Lookups chain through anything, ending on the shared Null when absent.
        const JsonValue& absent = value.member("\x01 no such key");
        check(absent.kind == JsonKind::Null && &value.member("type").member("t").member("x").member("\x01") == &absent);
    }

    const char* skipped = begin;
    check(skip_json_value(skipped, end, 0) == ok);
    if (ok) check(skipped == parsed);

    if (size > 0 && *begin == '"') {
        std::string storage;
        std::string_view text;
        const char* cursor = begin;
        check(read_json_string(cursor, end, storage, text) == ok);
        if (ok) check(cursor == parsed && text == value.text);
    }

    // As an event line, on a fresh model and on one with steps, current step and recent files.
    ProgressModel walked;
    ProgressModel reference;
    apply_event_line(walked, begin, end);
    reference_apply_line(reference, begin, end);
    check(same_model(walked, reference));

    walked = make_setup_model();
    apply_event_line(walked, start_line, start_line + sizeof start_line - 1);
    const char progress[] = R"({"type":"progress","id":"compile","done":2,"total":9,"files":["x","y"]})";
    apply_event_line(walked, progress, progress + sizeof progress - 1);
    reference = walked;
    apply_event_line(walked, begin, end);
    reference_apply_line(reference, begin, end);
    check(same_model(walked, reference));
    return 0;
}
