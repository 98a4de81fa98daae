// Runs the real cft-fake-build and checks what it leaves behind: the events file, its output and its exit code.

#include <gtest/gtest.h>

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include "events_writer.hpp"
#include "platform/child_process.hpp"
#include "scenario.hpp"
#include "test_json.hpp"
#include "wait_until.hpp"

#ifndef CFT_FAKE_BUILD_EXE
#error "CFT_FAKE_BUILD_EXE must name the cft-fake-build executable"
#endif

using fixtures::wait_limit;
using fixtures::wait_limit_ms;
using fixtures::wait_until;

namespace {

std::string fake_build_path()
{
    std::string path = CFT_FAKE_BUILD_EXE;
#ifdef _WIN32
    // The build names it with forward slashes; from a folder on the same drive that is a rooted Windows path.
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}

std::string current_folder()
{
    char* cwd = SDL_GetCurrentDirectory();
    // SDL ends the path with a separator, so callers add a name directly; if it cannot be read,
    // the result is empty and names become relative.
    std::string folder = cwd ? cwd : "";
    SDL_free(cwd);
    return folder;
}

std::string read_file(const std::string& path, bool* exists = nullptr)
{
    std::size_t size = 0;
    void* data = SDL_LoadFile(path.c_str(), &size);
    // The only way to tell a missing file from an empty one, since both return an empty string.
    if (exists) *exists = data != nullptr;
    std::string text(static_cast<const char*>(data ? data : ""), data ? size : 0);
    SDL_free(data);
    return text;
}

void write_file(const std::string& path, const std::string& text)
{
    SDL_IOStream* io = SDL_IOFromFile(path.c_str(), "wb");
    // ASSERT returns from this helper only, not from the test that called it; the test goes on
    // with the failure recorded.
    ASSERT_NE(io, nullptr) << SDL_GetError();
    SDL_WriteIO(io, text.data(), text.size());
    SDL_CloseIO(io);
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    // A line feed ends a line and does not begin another, so "a\nb\n" gives two lines and not
    // three. Text after the last line feed still counts as a line, and empty lines in between are
    // kept.
    while (begin < text.size()) {
        std::size_t at = text.find('\n', begin);
        if (at == std::string::npos) at = text.size();
        std::string line = text.substr(begin, at - begin);
        if (!line.empty() && line.back() == '\r') line.pop_back(); // text-mode output on Windows
        lines.push_back(line);
        begin = at + 1;
    }
    return lines;
}

// One run of cft-fake-build in a scratch folder of its own.
struct FakeRun {
    // Meant for designated initialisers: a test names only the fields that matter to it and the
    // others keep the defaults given here.
    std::vector<std::string> args;
    std::optional<std::string> scenario; // written to a file named by CFT_FAKE_SCENARIO
    // A test that sets env in its initialiser replaces this whole map, the speed included, and has
    // to name CFT_FAKE_SPEED again if it needs a fast run. Adding an entry with run.env[...]
    // afterwards keeps the default.
    std::map<std::string, std::string> env = {{"CFT_FAKE_SPEED", "1000"}};
    bool set_events = true;
    std::string working_folder; // empty: the test's own
};

struct RunResult {
    // Stays at -1000 when the program could not be started or gave no code, a value that no test
    // expects.
    int exit_code = -1000;
    int64_t pid = 0;
    std::string out;
    std::string err;
    bool events_exist = false;
    std::string events;
    // Read just before the start and after the exit; event_types checks the time of every event
    // against the two.
    double started = 0; // wall clock around the run
    double ended = 0;
};

// A folder with fixed names for the files a run may leave. Its constructor and destructor remove
// these three files; a test that puts anything else there has to remove it itself, or the folder
// is not empty and stays behind.
struct Scratch {
    std::string folder;
    std::string events_path;
    std::string scenario_path;
    std::string args_path;

    Scratch()
    {
        static int counter = 0;
        folder = current_folder() + "fake_build_process_" + std::to_string(++counter);
        SDL_CreateDirectory(folder.c_str());
        events_path = folder + "/events.jsonl";
        scenario_path = folder + "/scenario.txt";
        args_path = folder + "/args.txt";
        // Left over from an earlier process that used the same number, an events file would be
        // appended to and an arguments file could be taken for a fresh one.
        for (const std::string* path : {&events_path, &scenario_path, &args_path}) SDL_RemovePath(path->c_str());
    }
    ~Scratch()
    {
        for (const std::string* path : {&events_path, &scenario_path, &args_path}) SDL_RemovePath(path->c_str());
        SDL_RemovePath(folder.c_str());
    }
};

// Appends what the pipe holds, waiting up to timeout_ms; false once nothing more came.
bool drain(ChildPipe* pipe, std::string& into, int timeout_ms)
{
    char buffer[4096];
    // Makes one read of at most 4096 bytes, so callers repeat it until it returns false. Nothing
    // waiting, a closed pipe and a failed read look the same to them.
    const std::ptrdiff_t n = read_child_pipe(pipe, buffer, sizeof buffer, timeout_ms);
    if (n > 0) into.append(buffer, static_cast<std::size_t>(n));
    return n > 0;
}

// Runs the program to its end. The output is read until the program itself has exited, not until the pipes close:
// copies that it leaves running keep them open.
RunResult run_fake(const FakeRun& run, const Scratch& scratch)
{
    RunResult result;
    ChildLaunch launch;
    launch.program = fake_build_path();
    launch.args = run.args;
    // Clears the simulator's variables first, so that a value in the tester's own environment
    // cannot change a run. What the test wants is added below.
    for (const char* name : {"CFT_EVENTS", "CFT_FAKE_SCENARIO", "CFT_FAKE_SPEED", "CFT_FAKE_RATE", "CFT_FAKE_UNITS",
                             "CFT_FAKE_ARGS_OUT", "CFT_MONITOR", "CFT_FAKE_GAME"})
        launch.environment.emplace_back(name, std::nullopt);
    if (run.set_events) launch.environment.emplace_back("CFT_EVENTS", scratch.events_path);
    if (run.scenario) {
        write_file(scratch.scenario_path, *run.scenario);
        launch.environment.emplace_back("CFT_FAKE_SCENARIO", scratch.scenario_path);
    }
    // Added last on purpose: a test can override what was set above. The case with an empty
    // CFT_EVENTS depends on its entry counting over the scratch path.
    for (const auto& [name, value] : run.env) launch.environment.emplace_back(name, value);
    launch.working_folder = run.working_folder;
    launch.output = ChildStream::Pipe;
    launch.error = ChildStream::Pipe;

    result.started = wall_clock_seconds();
    const ChildStart started = start_child(launch);
    // Returns with the failure recorded, since ASSERT cannot be used in a function with a result.
    // The caller then sees exit code -1000 and no output.
    EXPECT_NE(started.process, nullptr) << "cannot start " << launch.program << " (error " << started.error_code << ")";
    if (!started.process) return result;
    result.pid = child_pid(started.process);
    std::optional<int> exit_code;
    const bool ended = wait_until(
        [&] {
            // Both pipes are emptied before the exit code is asked for. If one were left to fill
            // up, the program would block while writing and never exit. Standard error is read
            // only when standard output has nothing waiting, and the loop ends when neither has.
            while (drain(started.output, result.out, 0) || drain(started.error, result.err, 0)) {
            }
            return (exit_code = child_exit_code(started.process)).has_value();
        },
        wait_limit, "cft-fake-build to end", std::chrono::milliseconds(2));
    EXPECT_TRUE(ended) << result.out << result.err;
    // Past the time limit the program and what it started are killed, so the test can go on and
    // report the output collected so far.
    if (!ended) {
        kill_child_tree(started.process);
        exit_code = wait_child(started.process, wait_limit_ms);
    }
    // The program may have written more between the last read and its exit. With a wait of 0 these
    // loops stop when nothing is left, even if a copy still holds the pipe open.
    while (drain(started.output, result.out, 0)) {
    }
    while (drain(started.error, result.err, 0)) {
    }
    if (exit_code) result.exit_code = *exit_code;
    result.ended = wall_clock_seconds();
    close_child_pipe(started.output);
    close_child_pipe(started.error);
    release_child(started.process);
    // Read only after the exit, when the build can add no more events.
    result.events = read_file(scratch.events_path, &result.events_exist);
    return result;
}

// The "type" of every line, checking on the way that each one is a complete JSON object with a plausible "t".
std::vector<std::string> event_types(const RunResult& result)
{
    std::vector<std::string> types;
    // Only for runs made of complete events: a run with raw lines compares the file's text itself,
    // because this check and the parsing below would fail for it.
    if (!result.events.empty()) {
        EXPECT_EQ(result.events.back(), '\n') << "every event ends with a line feed";
    }
    for (const std::string& line : split_lines(result.events)) {
        TestJson event;
        EXPECT_TRUE(parse_test_json(line, event)) << line;
        const TestJson* type = event.get("type");
        const TestJson* t = event.get("t");
        EXPECT_TRUE(type && type->kind == TestJson::Kind::String) << line;
        EXPECT_TRUE(t && t->kind == TestJson::Kind::Number) << line;
        if (t) {
            // Written to the millisecond, by a clock read between these two readings.
            EXPECT_GE(t->number, result.started - 0.001) << line;
            EXPECT_LE(t->number, result.ended + 0.001) << line;
        }
        // A line without a type still adds an entry, so the caller's comparison shows where it was
        // instead of a shorter list.
        types.push_back(type ? type->text : "?");
    }
    return types;
}

// Keeps one entry per line, so an index here matches the same index in event_types. A line that
// cannot be parsed is reported and still takes its place.
std::vector<TestJson> parse_events(const RunResult& result)
{
    std::vector<TestJson> events;
    for (const std::string& line : split_lines(result.events)) {
        TestJson event;
        EXPECT_TRUE(parse_test_json(line, event)) << line;
        events.push_back(event);
    }
    return events;
}

TEST(FakeBuildProcess, ExitCodeFollowsTheScenarioAndEveryEventIsWritten)
{
    // The later of done and error decides the code, 0 or 1, and a run with neither ends with 0. An
    // exit code given in the scenario overrides a done before it. exit and crash stop the run, so
    // the done after them is not written; a crash without a number gives 1. The units row has
    // total=7 and per=3, which makes three progress events, of 3, 3 and 1 units.
    const struct {
        const char* name;
        const char* scenario;
        int exit_code;
        std::vector<std::string> types;
    } cases[] = {
        {"done", "start\nstep check\nprogress check fraction=0.5\ndone\n", 0, {"start", "step", "progress", "done"}},
        {"error", "start\nstep check\nerror The keys do not match\n", 1, {"start", "step", "error"}},
        {"done after error", "start\nerror first\ndone\n", 0, {"start", "error", "done"}},
        {"error after done", "start\ndone\nerror late\n", 1, {"start", "done", "error"}},
        {"exit after done", "start\ndone\nexit 7\n", 7, {"start", "done"}},
        {"exit stops the run", "start\nexit 3\ndone\n", 3, {"start"}},
        {"crash", "start\nstep check\ncrash\ndone\n", 1, {"start", "step"}},
        {"crash with code", "start\ncrash 9\n", 9, {"start"}},
        {"no final event", "start\nstep check\n", 0, {"start", "step"}},
        {"units",
         "start\nstep compile\nunits compile total=7 per=3 every=0\ndone\n",
         0,
         {"start", "step", "progress", "progress", "progress", "done"}},
        {"print only", "print hello\neprint world\nsleep 1\n", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so no events are carried over from the case before.
        Scratch scratch;
        RunResult result = run_fake({.scenario = c.scenario}, scratch);
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        EXPECT_EQ(event_types(result), c.types);
    }
}

TEST(FakeBuildProcess, EventsCarryTheScenariosValues)
{
    const std::string id = "compile";
    const std::string text = "Compiling \"unit\" \\ with tab\t";
    const std::vector<std::string> files = {"src/game/unit_0001.c", "src/game/unit 0002.c"};
    // Both values have an exact binary form, and the scenario is written with json_number from
    // these same variables, so the check below can ask for equality.
    const double fraction = 0.625, eta = 41.5;
    const int64_t done = 5, total = 8;
    const std::string play = "C:\\CFT\\Jogar no PC\\cft.exe", folder = "C:\\CFT\\Jogar no PC";
    std::string scenario = "start log=build.log steps=\"check:Checking,compile:Compiling the game\"\n";
    scenario += "step " + id + "\n";
    scenario += "progress " + id + " fraction=" + json_number(fraction) + " done=" + std::to_string(done) +
                " total=" + std::to_string(total) + " eta=" + json_number(eta) + " files=\"" + files[0] + "," +
                files[1] + "\" text=\"Compiling \\\"unit\\\" \\\\ with tab\\t\"\n";
    // Four backslashes here are two in the scenario file and one in the event.
    scenario += "done play=\"C:\\\\CFT\\\\Jogar no PC\\\\cft.exe\" folder=\"C:\\\\CFT\\\\Jogar no PC\"\n";

    Scratch scratch;
    RunResult result = run_fake({.scenario = scenario}, scratch);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // Fixes the number and order of the events, which the indexes 0 to 3 below rely on.
    ASSERT_EQ(event_types(result), (std::vector<std::string>{"start", "step", "progress", "done"}));
    std::vector<TestJson> events = parse_events(result);

    EXPECT_EQ(events[0].get("log")->text, "build.log");
    const TestJson* steps = events[0].get("steps");
    ASSERT_EQ(steps->items.size(), 2u);
    EXPECT_EQ(steps->items[1].get("id")->text, id);
    EXPECT_EQ(steps->items[1].get("label")->text, "Compiling the game");
    EXPECT_EQ(events[1].get("id")->text, id);

    const TestJson& progress = events[2];
    EXPECT_EQ(progress.get("id")->text, id);
    EXPECT_EQ(progress.get("text")->text, text);
    EXPECT_EQ(progress.get("fraction")->number, fraction);
    EXPECT_EQ(progress.get("eta")->number, eta);
    EXPECT_EQ(progress.get("done")->number, static_cast<double>(done));
    EXPECT_EQ(progress.get("total")->number, static_cast<double>(total));
    // The scenario's single list has to be split at the comma, but not at the blank inside the
    // second name.
    ASSERT_EQ(progress.get("files")->items.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(progress.get("files")->items[i].text, files[i]);

    EXPECT_EQ(events[3].get("play")->text, play);
    EXPECT_EQ(events[3].get("folder")->text, folder);
}

TEST(FakeBuildProcess, RawLinesAreWrittenByteForByte)
{
    const std::vector<std::string> pieces = {"{\"type\":\"start\",\"steps\":[]}", "not json at all", "{\"type\":"};
    // raw adds a line feed after its text and raw-nolf does not, so the file ends in the middle of
    // an event, as if a write had been cut off.
    std::string scenario = "raw " + pieces[0] + "\nraw " + pieces[1] + "\nraw-nolf " + pieces[2] + "\n";
    Scratch scratch;
    RunResult result = run_fake({.scenario = scenario}, scratch);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // Compared as plain text, because two of the three pieces are not valid JSON.
    EXPECT_EQ(result.events, pieces[0] + "\n" + pieces[1] + "\n" + pieces[2]);
}

TEST(FakeBuildProcess, PrintedLinesGoToTheirStreamsInOrder)
{
    // The second line checks that only the one blank after "print" is taken as a separator: the
    // two leading blanks and the double ones inside must survive.
    const std::vector<std::string> out_lines = {"first line", "  indented  with  blanks", "Ação concluída"};
    const std::vector<std::string> err_lines = {"warning: one", "warning: two"};
    std::string scenario;
    for (std::size_t i = 0; i < out_lines.size(); ++i) {
        scenario += "print " + out_lines[i] + "\n";
        // Alternates the two streams while both still have lines. The order is checked within each
        // stream, not between them, as they arrive through separate pipes.
        if (i < err_lines.size()) scenario += "eprint " + err_lines[i] + "\n";
    }
    Scratch scratch;
    RunResult result = run_fake({.scenario = scenario}, scratch);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(split_lines(result.out), out_lines);
    EXPECT_EQ(split_lines(result.err), err_lines);
}

TEST(FakeBuildProcess, TheSetupsCommandLineArrivesIntact)
{
    // Holds what quoting can spoil on the way to the new process: blanks, parentheses, letters
    // outside ASCII and an empty argument, which must arrive as an empty line and not vanish.
    const std::vector<std::string> args = {"-NoProfile",
                                           "-NonInteractive",
                                           "-ExecutionPolicy",
                                           "Bypass",
                                           "-File",
                                           "C:\\Setup Folder\\gerar-cft.ps1",
                                           "-NoUi",
                                           "-BaseNsp",
                                           "D:\\jogos\\Crown Forge (base).nsp",
                                           "-UpdateNsp",
                                           "",
                                           "-Keys",
                                           "E:\\chaves\\ação.keys",
                                           "-DlcDir",
                                           "D:\\jogos\\dlc"};
    Scratch scratch;
    FakeRun run{.args = args, .scenario = "start\ndone\n"};
    // Makes the program write its arguments to this file, one per line, so they can be compared as
    // it received them.
    run.env["CFT_FAKE_ARGS_OUT"] = scratch.args_path;
    RunResult result = run_fake(run, scratch);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(read_file(scratch.args_path), [&] {
        std::string text;
        for (const std::string& arg : args) text += arg + "\n";
        return text;
    }());
}

TEST(FakeBuildProcess, SetupProblemsExitWith2BeforeAnyEvent)
{
    const struct {
        const char* name;
        FakeRun run;
        const char* message_part;
    } cases[] = {
        {"no CFT_EVENTS", {.scenario = "start\ndone\n", .set_events = false}, "CFT_EVENTS is not set"},
        {"empty CFT_EVENTS", {.scenario = "start\n", .env = {{"CFT_EVENTS", ""}}}, "CFT_EVENTS is not set"},
        {"unknown switch", {.args = {"-NoUi", "-Verbose"}, .scenario = "start\n"}, "unknown switch '-Verbose'"},
        {"host switch after -File",
         {.args = {"-NoProfile", "-File", "x.ps1", "-NonInteractive"}, .scenario = "start\n"},
         "after -File"},
        {"bad scenario line", {.scenario = "start\nstep a\nprogress a fraction=half\ndone\n"}, "line 3: fraction=half"},
        {"unknown command", {.scenario = "start\nbuild everything\n"}, "line 2: unknown command 'build'"},
        {"monitor without CFT_MONITOR", {.scenario = "start\nmonitor\ndone\n"}, "line 2: monitor needs CFT_MONITOR"},
        {"speed zero", {.scenario = "start\n", .env = {{"CFT_FAKE_SPEED", "0"}}}, "CFT_FAKE_SPEED='0'"},
        {"speed not a number", {.scenario = "start\n", .env = {{"CFT_FAKE_SPEED", "fast"}}}, "CFT_FAKE_SPEED='fast'"},
        {"rate not a number", {.scenario = "start\n", .env = {{"CFT_FAKE_RATE", "-5"}}}, "CFT_FAKE_RATE='-5'"},
        {"units not a count", {.env = {{"CFT_FAKE_UNITS", "0"}}}, "CFT_FAKE_UNITS='0'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        RunResult result = run_fake(c.run, scratch);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_NE(result.err.find(c.message_part), std::string::npos) << "stderr: " << result.err;
        // A screen that follows the file must not see a build that never began, so the file may
        // not even be created.
        EXPECT_FALSE(result.events_exist);
        EXPECT_EQ(result.out, "");
    }
}

TEST(FakeBuildProcess, MissingScenarioFileIsNamed)
{
    Scratch scratch;
    const std::string missing = scratch.folder + "/no-such-scenario.txt";
    // The scenario field is left out, so run_fake writes no scenario file and the path in env is
    // the one the program tries to open.
    RunResult result = run_fake({.env = {{"CFT_FAKE_SCENARIO", missing}}}, scratch);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find(missing), std::string::npos) << result.err;
    EXPECT_FALSE(result.events_exist);
}

TEST(FakeBuildProcess, AppendsAfterWhatTheFileHeld)
{
    Scratch scratch;
    const std::string earlier = "{\"type\":\"old\",\"t\":1}\n";
    write_file(scratch.events_path, earlier);
    RunResult result = run_fake({.scenario = "start\ndone\n"}, scratch);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // Compared directly and not through event_types, whose time check would fail for the old line
    // with its "t" of 1.
    ASSERT_EQ(result.events.substr(0, earlier.size()), earlier);
    std::vector<std::string> lines = split_lines(result.events);
    // One old line, then start and done.
    ASSERT_EQ(lines.size(), 3u);
}

// A path inside a scenario's quotes, where a backslash starts an escape.
std::string scenario_quoted(const std::string& path)
{
    std::string quoted;
    for (const char c : path) {
        // Doubles a backslash, so C:\a becomes C:\\a and is read back as C:\a. Quotes are not
        // handled, so a path passed here must not contain one.
        if (c == '\\') quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted;
}

// The demo's stand-in game goes where the done event says the game is, else where the build script puts it, before
// the done event is written; a game that cannot be put there fails the run instead.
TEST(FakeBuildProcess, TheStandInGameIsPutWhereTheGameGoes)
{
    Scratch scratch;
    const std::string game = scratch.folder + "/stand-in";
    // A plain file without permission to run, so the X_OK check below shows that the copy was made
    // startable.
    write_file(game, "a stand-in game\n");
    // Neither this folder nor the usual one exists yet; the run has to create the one it needs.
    const std::string named = scratch.folder + "/Named Folder/cft.exe";
    const std::string usual = scratch.folder + "/Jogar no PC/cft.exe";
    const struct {
        const char* what;
        std::string scenario;
        std::string expected_at;
    } cases[] = {
        {"named by the done event", "start\ndone play=\"" + scenario_quoted(named) + "\"\n", named},
        {"where the script puts it", "start\ndone\n", usual},
    };
    for (const auto& c : cases) {
        // The env given here replaces the default map, so the speed is named again. The working
        // folder is the scratch folder, because the usual place is relative to it.
        RunResult result = run_fake({.scenario = c.scenario, .env = {{"CFT_FAKE_SPEED", "1000"}, {"CFT_FAKE_GAME", game}},
                                     .working_folder = scratch.folder},
                                    scratch);
        EXPECT_EQ(result.exit_code, 0) << c.what << ": " << result.err;
        EXPECT_EQ(event_types(result), (std::vector<std::string>{"start", "done"})) << c.what;
        EXPECT_EQ(read_file(c.expected_at), "a stand-in game\n") << c.what;
#ifndef _WIN32
        EXPECT_EQ(access(c.expected_at.c_str(), X_OK), 0) << c.what << ": the game cannot be started";
#endif
        // Clears the way for the next case. The game has to go before its folder, and the events
        // file too, since the next run would append to it and show two starts.
        SDL_RemovePath(c.expected_at.c_str());
        SDL_RemovePath(c.expected_at.substr(0, c.expected_at.rfind('/')).c_str());
        SDL_RemovePath(scratch.events_path.c_str());
    }

    RunResult missing = run_fake({.scenario = "start\ndone\n",
                                  .env = {{"CFT_FAKE_SPEED", "1000"}, {"CFT_FAKE_GAME", game + "-gone"}},
                                  .working_folder = scratch.folder},
                                 scratch);
    // The same code as a setup problem, but here the run has begun: the start event is already in
    // the file when the copy fails.
    EXPECT_EQ(missing.exit_code, 2);
    EXPECT_NE(missing.err.find("cannot put the game"), std::string::npos) << missing.err;
    EXPECT_EQ(event_types(missing), (std::vector<std::string>{"start"})) << "no done without the game";
    // The failed run may have created the folder before it found no game to copy, so both are
    // removed if they are there.
    SDL_RemovePath(usual.c_str());
    SDL_RemovePath((scratch.folder + "/Jogar no PC").c_str());
    SDL_RemovePath(game.c_str());
}

TEST(FakeBuildProcess, DefaultRunLooksLikeARealBuild)
{
    const int64_t units = 23; // not a multiple of 5, so the last event is short
    Scratch scratch;
    // No scenario is given, so the program plays its built-in build.
    FakeRun run{.args = {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-File", "gerar-cft.ps1",
                         "-NoUi", "-BaseNsp", "base.nsp", "-UpdateNsp", "update.nsp", "-Keys", "prod.keys"}};
    run.env["CFT_FAKE_UNITS"] = std::to_string(units);
    RunResult result = run_fake(run, scratch);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::vector<std::string> types = event_types(result);
    std::vector<TestJson> events = parse_events(result);
    // The calls to front and back below need at least one event.
    ASSERT_GE(events.size(), 2u);

    // One start with the six steps, then steps in that order, and one done at the end.
    EXPECT_EQ(types.front(), "start");
    EXPECT_EQ(types.back(), "done");
    EXPECT_EQ(std::count(types.begin(), types.end(), "start"), 1);
    EXPECT_EQ(std::count(types.begin(), types.end(), "done"), 1);
    EXPECT_EQ(std::count(types.begin(), types.end(), "error"), 0);
    const std::vector<ScenarioStep> steps = default_steps();
    const TestJson* start_steps = events.front().get("steps");
    ASSERT_TRUE(start_steps);
    ASSERT_EQ(start_steps->items.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(start_steps->items[i].get("id")->text, steps[i].id);
        EXPECT_EQ(start_steps->items[i].get("label")->text, steps[i].label);
    }
    std::vector<std::string> step_order;
    for (const TestJson& event : events) {
        if (event.get("type")->text == "step") step_order.push_back(event.get("id")->text);
    }
    // Checked before the loop, which reads step_order by the index of the default steps.
    ASSERT_EQ(step_order.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(step_order[i], steps[i].id);

    // The compile step: counts that grow to the total, a time left that shrinks, at most 5 names per event, and
    // every unit named once, in order.
    int64_t last_done = 0;
    // Larger than any time left the first event could give, so that one passes and each later one
    // is held against its predecessor.
    double last_eta = 1e300;
    int64_t next_unit = 0;
    for (const TestJson& event : events) {
        // The type is tested first because start and done carry no id, and reading it from them
        // would go through a null pointer.
        if (event.get("type")->text != "progress" || event.get("id")->text != "compile") continue;
        ASSERT_TRUE(event.get("done") && event.get("total") && event.get("eta") && event.get("files"));
        EXPECT_EQ(event.get("total")->number, static_cast<double>(units));
        // Strictly greater, so an event that reports no progress fails. The first one must already
        // count at least one unit.
        EXPECT_GT(event.get("done")->number, static_cast<double>(last_done));
        last_done = static_cast<int64_t>(event.get("done")->number);
        EXPECT_LE(event.get("eta")->number, last_eta);
        EXPECT_GE(event.get("eta")->number, 0.0);
        last_eta = event.get("eta")->number;
        const std::vector<TestJson>& names = event.get("files")->items;
        EXPECT_GE(names.size(), 1u);
        EXPECT_LE(names.size(), 5u);
        // next_unit runs on across events, so a name that is repeated, skipped or out of order
        // fails at once.
        for (const TestJson& name : names) EXPECT_EQ(name.text, unit_name(next_unit++));
        // Ties the two together: the count an event reports equals the number of names listed up
        // to then.
        EXPECT_EQ(next_unit, last_done);
    }
    // Also fails when there was no compile progress at all, since last_done would still be 0.
    EXPECT_EQ(last_done, units);

    // The done event names the game folder in the working folder and its cft.exe.
#ifdef _WIN32
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    // The run was given no working folder, so it shares the test's own, and the path already ends
    // with a separator.
    std::string folder = current_folder() + "Jogar no PC";
    EXPECT_EQ(events.back().get("folder")->text, folder);
    EXPECT_EQ(events.back().get("play")->text, folder + separator + "cft.exe");

    // Output on both streams, the chosen files among it.
    EXPECT_NE(result.out.find("base.nsp"), std::string::npos);
    EXPECT_NE(result.out.find("prod.keys"), std::string::npos);
    // The last unit's name, unit_name(22) for 23 units, shows that the printed list is not cut
    // short.
    EXPECT_NE(result.out.find(unit_name(units - 1)), std::string::npos);
    EXPECT_FALSE(result.err.empty());
}

#ifdef _WIN32
bool process_alive(int64_t pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process) return false;
    DWORD code = 0;
    // Being able to open the process is not enough: Windows keeps an ended process for as long as
    // someone holds a handle to it, and only the exit code tells that it has finished.
    bool alive = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return alive;
}

void kill_process(int64_t pid)
{
    // SYNCHRONIZE is needed for the wait below; with the right to terminate alone, the wait would
    // fail.
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process) return;
    TerminateProcess(process, 1);
    // TerminateProcess returns before the process is gone, so this waits up to 10 seconds for the
    // actual end.
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
}
#else
bool process_alive(int64_t pid)
{
    // Signal 0 is not delivered; the call only reports whether the process exists and may be
    // signalled.
    return kill(static_cast<pid_t>(pid), 0) == 0;
}

void kill_process(int64_t pid)
{
    // Does not wait for the end: these processes were started by the build, not by the test, so
    // the test cannot collect them.
    kill(static_cast<pid_t>(pid), SIGKILL);
}
#endif

// The pids printed after "<prefix> " at the start of lines of the output.
std::vector<int64_t> printed_pids(const std::string& out, const std::string& prefix)
{
    std::vector<int64_t> pids;
    for (const std::string& line : split_lines(out)) {
        // Matches at the start of a line only, so "child pid" does not also pick up the lines that
        // begin with "grandchild pid".
        if (line.rfind(prefix + " ", 0) == 0) {
            // Text that is not a number gives 0, which the spawn test refuses as a pid.
            pids.push_back(std::strtoll(line.c_str() + prefix.size() + 1, nullptr, 10));
        }
    }
    return pids;
}

TEST(FakeBuildProcess, SpawnedCopiesOutliveTheBuild)
{
    Scratch scratch;
    RunResult result = run_fake({.scenario = "start\nspawn-child\nspawn-grandchild\ndone\n"}, scratch);
    std::vector<int64_t> children = printed_pids(result.out, "child pid");
    std::vector<int64_t> grandchildren = printed_pids(result.out, "grandchild pid");
    std::vector<int64_t> all = children;
    all.insert(all.end(), grandchildren.begin(), grandchildren.end());

    // EXPECT is used from here on, not ASSERT: a failed check must not leave the test before the
    // loop at the end has killed the copies.
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(event_types(result), (std::vector<std::string>{"start", "done"}));
    // One child from spawn-child and one from spawn-grandchild, which also prints the pid of the
    // copy between the build and the grandchild.
    EXPECT_EQ(children.size(), 2u) << result.out;
    EXPECT_EQ(grandchildren.size(), 1u) << result.out;
    for (int64_t pid : all) {
        EXPECT_GT(pid, 0);
        EXPECT_NE(pid, result.pid);
        // The build has exited (run_fake waited for it); its copies are still there until someone kills them.
        EXPECT_TRUE(process_alive(pid)) << pid;
#ifndef _WIN32
        EXPECT_EQ(getpgid(static_cast<pid_t>(pid)), getpgrp()) << "a process group kill must reach " << pid;
#endif
    }
    for (int64_t pid : all) {
        // The check matters on POSIX systems, where a pid of 0 would send the signal to the test's
        // own process group.
        if (pid > 0) kill_process(pid);
    }
}

TEST(FakeBuildProcess, MonitorIsStartedWithTheEventsFileAndTheBuildsPid)
{
    // The monitor here is cft-fake-build itself: it writes the arguments it got before refusing --events.
    Scratch scratch;
    FakeRun run{.scenario = "start\nmonitor\ndone\n"};
    run.env["CFT_MONITOR"] = fake_build_path();
    // The monitor inherits this variable from the build, which is how its arguments end up in a
    // file the test can read.
    run.env["CFT_FAKE_ARGS_OUT"] = scratch.args_path;
    RunResult result = run_fake(run, scratch);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(printed_pids(result.out, "monitor pid").size(), 1u) << result.out;

    // The build wrote no arguments; the monitor, detached, writes its own when it gets to it.
    std::string args;
    // Repeats the read until the file has content, because the monitor may start writing only
    // after the build has exited. The lambda leaves the text in args for the comparison.
    EXPECT_TRUE(wait_until([&] { return !(args = read_file(scratch.args_path)).empty(); }, wait_limit,
                           "the monitor's arguments"));
    // The pid must be that of the build itself, which run_fake noted at the start, and not the
    // monitor's own.
    const std::string expected = "--events\n" + scratch.events_path + "\n--pid\n" + std::to_string(result.pid) + "\n";
    EXPECT_EQ(args, expected);
}

} // namespace
