// Speed of the events path: parsing one event line (ours beside nlohmann::json and simdjson, same run) and one
// refresh that catches up with a 10 MB events file (1 MB with CFT_BENCH_TINY=1), as when the monitor attaches to a long
// build. A parse that fails, or a refresh that does not reach the file's end, fails the run.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_size.hpp"
#include "progress/events.hpp"
#include "progress/json.hpp"
#include "setup/default_steps.hpp"

namespace {

// The four sample lines are what the parser benchmarks below are fed, one event type each; the
// progress line also goes through the model, and the start line opens the catch-up file. In these
// raw strings the doubled backslashes stay as two characters, so each parser has JSON escapes to
// undo.
const std::string start_line =
    R"({"type":"start","t":1734100000.5,"log":"C:\\Users\\player\\CFT\\build\\setup-build.log","steps":[)"
    R"({"id":"check","label":"Checking your files"},{"id":"tools","label":"Getting the build tools"},)"
    R"({"id":"update","label":"Unpacking update 1.5.0"},{"id":"translate","label":"Translating the game's code to C"},)"
    R"({"id":"compile","label":"Compiling the game"},{"id":"finish","label":"Finishing the game folder"}]})";
const std::string step_line = R"({"type":"step","t":1734100012.25,"id":"compile"})";
// The counts 1234 and 2916 are checked again in apply_progress_line, so change them in both
// places.
const std::string progress_line =
    R"({"type":"progress","t":1734100345.125,"id":"compile","fraction":0.4231,"text":"Compiling 1234 of 2916",)"
    R"("done":1234,"total":2916,"eta":312.5,"files":["func_8001a2b0.c","func_8001a2c4.c","func_8001a300.c",)"
    R"("func_8001a31c.c","func_8001a340.c"]})";
const std::string done_line =
    R"({"type":"done","t":1734103000.75,"play":"C:\\Users\\player\\CFT\\Jogar no PC\\cft.exe",)"
    R"("folder":"C:\\Users\\player\\CFT\\Jogar no PC"})";

// The value is built and destroyed inside the loop, so its allocations count in the time. The
// outcome is judged once, after the loop, from the last iteration.
void parse_ours(benchmark::State& state, const std::string& line)
{
    bool ok = false;
    JsonKind kind = JsonKind::Null;
    for (auto _ : state) {
        JsonValue value;
        // Set back to the start of the line for each parse.
        const char* cursor = line.data();
        ok = parse_json_value(cursor, line.data() + line.size(), value);
        // Copied out because the value is gone once the iteration ends.
        kind = value.kind;
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(value);
    }
    if (!ok || kind != JsonKind::Object) state.SkipWithError("the line was not parsed as an object");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}

void parse_nlohmann(benchmark::State& state, const std::string& line)
{
    bool ok = false;
    for (auto _ : state) {
        // The last argument turns exceptions off: a malformed line gives a discarded value, which
        // is not an object, and so reaches the check below.
        nlohmann::json value = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
        ok = value.is_object();
        benchmark::DoNotOptimize(value);
    }
    if (!ok) state.SkipWithError("the line was not parsed as an object");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}

void parse_simdjson_dom(benchmark::State& state, const std::string& line)
{
    simdjson::dom::parser parser; // reused, as simdjson is meant to be used
    // simdjson may read a little past the end of its input, so it needs a padded copy; made here,
    // the copying is not timed.
    const simdjson::padded_string padded(line);
    bool ok = false;
    for (auto _ : state) {
        simdjson::dom::element value;
        auto error = parser.parse(padded).get(value);
        // The error is tested first because the element is only set when the parse succeeded.
        ok = error == simdjson::SUCCESS && value.is_object();
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(value);
    }
    if (!ok) state.SkipWithError("the line was not parsed as an object");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}

// Grouped by line, so that the three parsers' figures for the same text come out next to each
// other, as parse_ours/start and so on.
BENCHMARK_CAPTURE(parse_ours, start, start_line);
BENCHMARK_CAPTURE(parse_nlohmann, start, start_line);
BENCHMARK_CAPTURE(parse_simdjson_dom, start, start_line);
BENCHMARK_CAPTURE(parse_ours, step, step_line);
BENCHMARK_CAPTURE(parse_nlohmann, step, step_line);
BENCHMARK_CAPTURE(parse_simdjson_dom, step, step_line);
BENCHMARK_CAPTURE(parse_ours, progress, progress_line);
BENCHMARK_CAPTURE(parse_nlohmann, progress, progress_line);
BENCHMARK_CAPTURE(parse_simdjson_dom, progress, progress_line);
BENCHMARK_CAPTURE(parse_ours, done, done_line);
BENCHMARK_CAPTURE(parse_nlohmann, done, done_line);
BENCHMARK_CAPTURE(parse_simdjson_dom, done, done_line);

// The whole work per line of the reader: parse and apply to a model.
void apply_progress_line(benchmark::State& state)
{
    // One model serves the whole run, so from the second iteration on the line is applied to a
    // model that has already taken it.
    ProgressModel model = make_setup_model();
    for (auto _ : state) {
        apply_event_line(model, progress_line.data(), progress_line.data() + progress_line.size());
        benchmark::DoNotOptimize(model);
    }
    if (model.step.done_count != 1234 || model.step.total_count != 2916)
        state.SkipWithError("the progress line did not reach the model");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * progress_line.size()));
}
BENCHMARK(apply_progress_line);

// An events file of progress events, written once, removed at exit.
struct CatchUpFile {
    std::filesystem::path path;
    int64_t size = 0;

    // Builds the text in memory, then writes it in one go. A line takes about 240 bytes, so 10 MiB
    // needs roughly 43,000 of them: below the 50,000 in the text, which keeps the fraction under 1
    // and the time left above zero.
    CatchUpFile()
    {
        path = std::filesystem::temp_directory_path() / "cft-bench-progress-catch-up.jsonl";
        std::string text = start_line + "\n";
        char line[512];
        const std::size_t wanted = bench_size<std::size_t>(10, 1) << 20;
        for (int i = 0; text.size() < wanted; ++i) {
            const int n = std::snprintf(
                line, sizeof line,
                R"({"type":"progress","t":%.3f,"id":"compile","fraction":%.4f,"text":"Compiling %d of 50000",)"
                R"("done":%d,"total":50000,"eta":%.1f,"files":["func_%08x.c","func_%08x.c","func_%08x.c",)"
                R"("func_%08x.c","func_%08x.c"]})"
                "\n",
                1734100000.0 + i * 0.05, i / 50000.0, i, i, 2500.0 - i * 0.05, 0x80000000u + i * 80u,
                0x80000010u + i * 80u, 0x80000020u + i * 80u, 0x80000030u + i * 80u, 0x80000040u + i * 80u);
            // n is the full length only while a line fits the 512 bytes; a longer format needs a
            // larger buffer, or this would read past its end.
            text.append(line, static_cast<std::size_t>(n));
        }
        // Binary mode keeps each line end one byte on Windows too, so the size on disk equals the
        // text's, which the offset check relies on. The temporary stream closes at the end of this
        // statement, before a reader opens the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
        size = static_cast<int64_t>(text.size());
    }
    ~CatchUpFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

void refresh_catch_up(benchmark::State& state)
{
    // Written on the first call and kept for later ones, since the library may call this function
    // several times while it settles the number of iterations.
    static const CatchUpFile file;
    // The path goes to the reader as UTF-8 bytes; u8string gives another character type, hence the
    // copy through iterators.
    const std::u8string path = file.path.u8string();
    for (auto _ : state) {
        // A fresh reader and model each time, or the second iteration would start at the end of
        // the file and have nothing to catch up with.
        EventReader reader{std::string(path.begin(), path.end())};
        ProgressModel model = make_setup_model();
        refresh(reader, model);
        // The offset shows that the whole file was consumed, the full list of recent files that
        // its events also reached the model.
        if (reader.read_offset != file.size || model.step.recent_files.size() != recent_files_limit) {
            state.SkipWithError("the events file was not read to its end");
            break;
        }
        benchmark::DoNotOptimize(model);
    }
    state.SetBytesProcessed(state.iterations() * file.size);
    state.SetLabel(std::to_string(file.size >> 20) + " MB");
}
BENCHMARK(refresh_catch_up)->Unit(benchmark::kMillisecond);

} // namespace
