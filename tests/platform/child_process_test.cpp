// The child-process layer with cft-fake-build as a scripted child: output, exit codes, arguments, environment,
// working folder, failed starts, detached starts and the whole-tree kill.
#include "platform/child_process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/process.hpp"
#include "platform/tree_lock.hpp"
#include "process_helpers.hpp"
#include "test_files.hpp"
#include "wait_until.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#endif

namespace fs = std::filesystem;

namespace {

// Also serves as the good program in the failed-start table, where only the working folder is
// wrong.
std::string fake_build()
{
    return fixtures::native_program_path(CFT_FAKE_BUILD_EXE);
}

using fixtures::gone_within;

// A single look at this moment; gone_within is the one that takes a time limit.
bool alive(int64_t pid)
{
    return fixtures::process_alive(pid);
}

// A temporary folder with the files a fake build reads and writes.
struct Scratch : fixtures::TempFolder {
    std::string file(const char* name) const { return (path / name).string(); }
    // Binary mode keeps the script's line ends as they are on Windows too. The stream closes
    // before the path is returned, so the child finds the whole text. A second call on the same
    // Scratch replaces the first script.
    std::string scenario(const std::string& text) const
    {
        std::ofstream(path / "scenario.txt", std::ios::binary) << text;
        return file("scenario.txt");
    }
};

// Everything the child writes until its pipe ends.
std::string read_all(ChildPipe* pipe)
{
    std::string text;
    char buffer[4096];
    // read_child_pipe gives a positive count for data, 0 when nothing came within the time, and a
    // negative value at the end of the pipe. The loop stops on both of the last two, so a silent
    // pipe costs at most 30 seconds after its last data instead of hanging the test.
    for (std::ptrdiff_t got; (got = read_child_pipe(pipe, buffer, sizeof buffer, 30000)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

// Reads until a line holds prefix; the rest of that line, or nothing when it did not come within the common limit
// (or the pipe ended first).
std::optional<std::string> wait_for_line(ChildPipe* pipe, std::string& seen, const std::string& prefix)
{
    // seen belongs to the caller and keeps everything read so far. Each call searches it from the
    // beginning, so a line that arrived together with an earlier one is still found by a later
    // call with the same string.
    const auto deadline = std::chrono::steady_clock::now() + fixtures::wait_limit;
    char buffer[256];
    while (true) {
        const std::size_t at = seen.find(prefix);
        // Without the prefix, or without a newline after it, end is npos and reading goes on. So
        // "child pid 12" is not taken as 12 while the rest of a longer number is still on its way.
        const std::size_t end = at == std::string::npos ? at : seen.find('\n', at);
        if (end != std::string::npos) {
            // With "child pid 42\n" and the prefix "child pid " at is 0, end is 12 and the prefix
            // has 10 characters, so this takes 2 characters from position 10: "42".
            std::string value = seen.substr(at + prefix.size(), end - at - prefix.size());
            // Windows programs may end their lines with \r\n; the \r is no part of the value.
            if (!value.empty() && value.back() == '\r') value.pop_back();
            return value;
        }
        // Checked after the search, so a line that is already in seen is returned even when the
        // time is up. The short reads of 50 ms bring the loop back here often enough to keep to
        // the limit.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        const std::ptrdiff_t got = read_child_pipe(pipe, buffer, sizeof buffer, 50);
        if (got < 0) return std::nullopt;
        if (got > 0) seen.append(buffer, static_cast<std::size_t>(got));
    }
}

// The common base of the scripted runs. Callers may append to environment afterwards, also to take
// a variable away again. The script lies in scratch, which must therefore live as long as the
// child needs it.
ChildLaunch fake_launch(const Scratch& scratch, const std::string& scenario)
{
    ChildLaunch launch;
    launch.program = fake_build();
    launch.environment = {{"CFT_EVENTS", scratch.file("events.jsonl")},
                          {"CFT_FAKE_SCENARIO", scratch.scenario(scenario)},
                          {"CFT_FAKE_SPEED", "1"}};
    return launch;
}

TEST(ChildProcess, JoinedOutputAndTheExitCode)
{
    Scratch scratch;
    ChildLaunch launch = fake_launch(scratch, "print to output\neprint to error\nprint-nolf unfinished\nexit 3\n");
    launch.output = ChildStream::Pipe;
    launch.error_joins_output = true;
    const ChildStart started = start_child(launch);
    ASSERT_NE(started.process, nullptr) << started.error_code;
    ASSERT_NE(started.output, nullptr);
    EXPECT_EQ(started.error, nullptr);
    EXPECT_GT(child_pid(started.process), 0);
    // Reads to the end before waiting for the exit: a child that blocks on a full pipe could not
    // finish while nobody reads.
    const std::string text = read_all(started.output);
    EXPECT_NE(text.find("to output"), std::string::npos) << text;
    EXPECT_NE(text.find("to error"), std::string::npos) << text;
    // "unfinished" has 10 characters. The check shows that output without a final newline arrives
    // too and that nothing is added after it.
    EXPECT_EQ(text.substr(text.size() - 10), "unfinished") << text;
    EXPECT_EQ(wait_child(started.process, 30000), std::optional<int>(3));
    EXPECT_EQ(child_exit_code(started.process), std::optional<int>(3)) << "asked again";
    close_child_pipe(started.output);
    release_child(started.process);
}

TEST(ChildProcess, SeparatePipesAndNothingWhileNothingComes)
{
    Scratch scratch;
    ChildLaunch launch = fake_launch(scratch, "print out\neprint err\nsleep 300\nexit 0\n");
    launch.output = ChildStream::Pipe;
    launch.error = ChildStream::Pipe;
    const ChildStart started = start_child(launch);
    ASSERT_NE(started.process, nullptr);
    std::string out;
    std::string err;
    // The line is just "out", so after the prefix an empty value is left. An empty optional would
    // mean that the line never came.
    EXPECT_EQ(wait_for_line(started.output, out, "out"), std::optional<std::string>(""));
    EXPECT_EQ(wait_for_line(started.error, err, "err"), std::optional<std::string>(""));
    EXPECT_NE(out.find("out"), std::string::npos);
    EXPECT_EQ(out.find("err"), std::string::npos);
    EXPECT_NE(err.find("err"), std::string::npos);
    char c = 0;
    // Waits 10 ms while the child sleeps for 300, so the call must report 0 for "nothing yet" and
    // not the negative value of an ended pipe.
    EXPECT_EQ(read_child_pipe(started.output, &c, 1, 10), 0) << "the child is sleeping: nothing yet, no end";
    EXPECT_EQ(read_all(started.output), "");
    EXPECT_EQ(wait_child(started.process, 30000), std::optional<int>(0));
    close_child_pipe(started.output);
    close_child_pipe(started.error);
    release_child(started.process);
}

TEST(ChildProcess, ArgumentsArriveWholeAndTheEnvironmentChanges)
{
    Scratch scratch;
    // Windows passes one command line that the child splits again, so the list holds what quoting
    // can get wrong: an empty argument, spaces and tabs, inner quotes, backslashes before a
    // closing quote, and text beyond ASCII.
    const std::vector<std::string> args = {
        "-NoUi", "", "two words", "quote\"inside", "trailing\\", "C:\\", "back\\\\slashes\\\\", "\"quoted\"",
        "ñ 日本 🎮", "tab\there", "-DlcDir", "E:\\ "};
    ChildLaunch launch = fake_launch(scratch, "exit 0\n");
    launch.args = args;
    launch.environment.emplace_back("CFT_FAKE_ARGS_OUT", scratch.file("args.txt"));
    // fake_launch has already set this variable. The later entry for the same name wins, and an
    // entry without a value removes it, so the exit code is 2 and not the 0 of the script.
    launch.environment.emplace_back("CFT_EVENTS", std::nullopt); // removed again: the fake build refuses to run
    launch.output = ChildStream::Discard;
    launch.error = ChildStream::Discard;
    const ChildStart started = start_child(launch);
    ASSERT_NE(started.process, nullptr);
    EXPECT_EQ(wait_child(started.process, 30000), std::optional<int>(2)) << "CFT_EVENTS was removed";
    release_child(started.process);
    std::string expected;
    // One argument per line, so the empty argument must show up as a blank line in the written
    // file.
    for (const std::string& arg : args) expected += arg + "\n";
    std::string written = fixtures::read_text(scratch.path / "args.txt");
    // The child may write its file in text mode, which gives \r\n on Windows; without the \r one
    // expected text fits both systems.
    written.erase(std::remove(written.begin(), written.end(), '\r'), written.end());
    EXPECT_EQ(written, expected);
}

TEST(ChildProcess, WorkingFolder)
{
    Scratch scratch;
    // The space in the name also tests that the folder is passed on whole.
    const fs::path folder = scratch.path / "work here";
    fs::create_directories(folder);
    ChildLaunch launch;
    launch.program = fake_build();
    launch.working_folder = folder.string();
    // The scenario variable is removed in case the test's own environment has it; without a script
    // the fake build does its built-in run, whose events name the folder.
    launch.environment = {{"CFT_EVENTS", scratch.file("events.jsonl")},
                          {"CFT_FAKE_SCENARIO", std::nullopt},
                          {"CFT_FAKE_SPEED", "1000"},
                          {"CFT_FAKE_UNITS", "5"}};
    launch.output = ChildStream::Discard;
    launch.error = ChildStream::Discard;
    const ChildStart started = start_child(launch);
    ASSERT_NE(started.process, nullptr);
    EXPECT_EQ(wait_child(started.process, 60000), std::optional<int>(0));
    release_child(started.process);
    // The built-in run names its game folder after the working folder.
    const std::string events = fixtures::read_text(scratch.path / "events.jsonl");
    EXPECT_NE(events.find("work here"), std::string::npos) << events;
}

TEST(ChildProcess, AFailedStartGivesTheSystemsErrorNumber)
{
    Scratch scratch;
    std::ofstream(scratch.path / "not a program.exe") << "just text\n";
    // Each row has one thing wrong: a missing file, a missing folder on the program's path, a file
    // that is no program, or a good program with a missing working folder. An empty folder means
    // that none is asked for.
    const struct {
        const char* what;
        std::string program;
        std::string folder;
    } failures[] = {
        {"no such program", (scratch.path / "no such program.exe").string(), ""},
        {"no such folder of the program", (scratch.path / "missing" / "program.exe").string(), ""},
        {"not a program", (scratch.path / "not a program.exe").string(), ""},
        {"no such working folder", fake_build(), (scratch.path / "missing").string()},
    };
    // The plain start, the start under a keeper (or in a job) and the detached start fail alike.
    for (const auto& failure : failures) {
        // Together with the detached start below, each row is started in three ways.
        for (const bool own_tree : {false, true}) {
            ChildLaunch launch;
            launch.program = failure.program;
            launch.working_folder = failure.folder;
            launch.output = ChildStream::Pipe;
            launch.own_tree = own_tree;
            const ChildStart started = start_child(launch);
            EXPECT_EQ(started.process, nullptr) << failure.what << own_tree;
            // A pipe was asked for, but a failed start hands out neither process nor pipe, so the
            // caller has nothing to close or release.
            EXPECT_EQ(started.output, nullptr) << failure.what << own_tree;
            EXPECT_NE(started.error_code, 0u) << failure.what << own_tree;
            // pipe_failed is kept for a start that could not make its pipes. Here the program or
            // its folder is at fault, so it must stay false.
            EXPECT_FALSE(started.pipe_failed) << failure.what << own_tree;
        }
        ChildLaunch launch;
        launch.program = failure.program;
        launch.working_folder = failure.folder;
        uint32_t error = 0;
        EXPECT_FALSE(start_detached(launch, &error)) << failure.what;
        EXPECT_NE(error, 0u) << failure.what;
    }
    ChildLaunch launch;
    launch.program = (scratch.path / "no such program.exe").string();
    EXPECT_EQ(start_child(launch).error_code, 2u) << "file not found is 2 on both systems";
    uint32_t error = 0;
    EXPECT_FALSE(start_detached(launch, &error));
    EXPECT_EQ(error, 2u);
}

TEST(ChildProcess, DetachedStartReportsItsProcess)
{
    Scratch scratch;
    ChildLaunch launch = fake_launch(scratch, "exit 0\n");
    launch.args = {"-NoUi"};
    launch.environment.emplace_back("CFT_FAKE_ARGS_OUT", scratch.file("args.txt"));
    // Starts at 99, so the 0 below proves that a successful start writes the value too.
    uint32_t error = 99;
    int64_t pid = 0;
    ASSERT_TRUE(start_detached(launch, &error, &pid));
    EXPECT_EQ(error, 0u);
    EXPECT_GT(pid, 0);
    // A detached start returns no process to wait on, so the test looks for the child's file
    // instead: up to 500 times with 20 ms between, about 10 seconds.
    for (int i = 0; i < 500 && fixtures::read_text(scratch.path / "args.txt").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Only the first five characters are compared, which leaves out the line end and its
    // difference between the systems.
    EXPECT_EQ(fixtures::read_text(scratch.path / "args.txt").substr(0, 5), "-NoUi");
    EXPECT_TRUE(gone_within(pid, 30000));
}

TEST(ChildProcess, KillingTheTreeEndsChildAndGrandchildAndClosesTheOutput)
{
    Scratch scratch;
    // "hang" keeps the child alive, so only the kill can end it.
    ChildLaunch launch = fake_launch(scratch, "spawn-grandchild\nhang\n");
    launch.output = ChildStream::Pipe;
    launch.error_joins_output = true;
    launch.own_tree = true;
    const ChildStart started = start_child(launch);
    ASSERT_NE(started.process, nullptr);
    std::string seen;
    // A line that never came turns into "" and then into 0, which the ASSERT_GT below reports
    // together with all the output seen.
    const int64_t child = std::atoll(wait_for_line(started.output, seen, "child pid ").value_or("").c_str());
    // Uses the same seen as the call above, because both lines may have arrived in one read.
    const int64_t grandchild = std::atoll(wait_for_line(started.output, seen, "grandchild pid ").value_or("").c_str());
    ASSERT_GT(child, 0) << seen;
    ASSERT_GT(grandchild, 0) << seen;
    EXPECT_TRUE(alive(child));
    EXPECT_TRUE(alive(grandchild));

    kill_child_tree(started.process);
    // Only asks that some exit code is known, as the code of a killed process is not the same on
    // both systems.
    EXPECT_TRUE(wait_child(started.process, 30000).has_value());
    EXPECT_EQ(read_all(started.output), "") << "the pipe ends once every holder is gone";
    EXPECT_TRUE(gone_within(child, fixtures::wait_limit_ms));
    EXPECT_TRUE(gone_within(grandchild, fixtures::wait_limit_ms));
    close_child_pipe(started.output);
    release_child(started.process);
}

TEST(ChildProcess, ReleasingATreeEndsWhatIsLeftOfIt)
{
    Scratch scratch;
    // The child leaves a copy of itself behind and ends normally, so the release has to deal with
    // a tree whose first process is already gone.
    ChildLaunch launch = fake_launch(scratch, "spawn-child\nexit 0\n");
    launch.output = ChildStream::Pipe;
    launch.own_tree = true;
    launch.end_tree_on_release = true;
    const ChildStart started = start_child(launch);
    ASSERT_NE(started.process, nullptr);
    std::string seen;
    const int64_t child = std::atoll(wait_for_line(started.output, seen, "child pid ").value_or("").c_str());
    ASSERT_GT(child, 0) << seen;
    EXPECT_EQ(wait_child(started.process, 30000), std::optional<int>(0));
    EXPECT_TRUE(alive(child)) << "the copy outlives the build's own process";
    // The pipe is still open here, so the end of the copy comes from the release and not from
    // writing to a closed pipe.
    release_child(started.process);
    EXPECT_TRUE(gone_within(child, fixtures::wait_limit_ms));
    close_child_pipe(started.output);
}

#ifndef _WIN32
// Every way a process of the build can leave it: ignoring SIGTERM, a session of its own, a session and an empty
// environment (no variable of ours reaches it), and a daemon whose parent has already gone.
constexpr const char* escapes_script =
    "trap '' TERM; sleep 300 & echo \"stubborn $!\"; setsid sleep 300 & echo \"session $!\"; "
    "(trap '' TERM; setsid sh -c 'sleep 300 & echo \"deep $!\"; wait') & "
    "setsid env -i /bin/sh -c 'sleep 300 & echo \"envless $!\"; wait' & "
    "(setsid env -i /bin/sleep 300 & echo \"orphan $!\") & wait";
// Each name ends with the space before the pid, so what wait_for_line returns is the bare number.
// The order is also the index into the pids: 1 is "session", the one whose group is checked.
constexpr const char* escape_names[] = {"stubborn ", "session ", "deep ", "envless ", "orphan "};

// The script ends in "wait", so the shell itself stays alive until it is killed and the tree keeps
// its first process.
ChildLaunch escapes_launch()
{
    ChildLaunch launch;
    launch.program = "/bin/sh";
    launch.args = {"-c", escapes_script};
    launch.output = ChildStream::Pipe;
    launch.own_tree = true;
    return launch;
}

// The pids the script prints, once each one has left the group where setsid was asked for.
std::vector<int64_t> escaped_pids(ChildPipe* output, int64_t group)
{
    // The branches of the script run side by side and may print in any order. With one seen for
    // all names, a line that came early is kept until its turn.
    std::string seen;
    std::vector<int64_t> pids;
    for (const char* name : escape_names) {
        pids.push_back(std::atoll(wait_for_line(output, seen, name).value_or("").c_str()));
        EXPECT_GT(pids.back(), 0) << name << seen;
    }
    // setsid runs a moment after the shell has printed the pid.
    const auto left_group = [&] { return getpgid(static_cast<pid_t>(pids[1])) != static_cast<pid_t>(group); };
    // Up to 200 looks, 10 ms apart, so about two seconds. Killing before setsid has run would test
    // a process that is still in the group, not one that left it.
    for (int i = 0; i < 200 && !left_group(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(left_group()) << "setsid left the group";
    return pids;
}

TEST(ChildProcessPosix, TheTreeKillReachesEveryWayOut)
{
    const ChildStart started = start_child(escapes_launch());
    ASSERT_NE(started.process, nullptr);
    const std::vector<int64_t> pids = escaped_pids(started.output, child_pid(started.process));
    // All five must be alive first; otherwise their absence later would say nothing about the
    // kill.
    for (std::size_t i = 0; i < pids.size(); ++i) EXPECT_TRUE(alive(pids[i])) << escape_names[i];

    // What we start ourselves meanwhile (a game, an opener) is no part of the tree.
    ChildLaunch game;
    // Started while the tree is alive and by the same program, so a kill that took in everything
    // below this process would reach it too. Its 300 seconds rule out that it ends by itself
    // during the test.
    game.program = "/bin/sleep";
    game.args = {"300"};
    int64_t game_pid = 0;
    ASSERT_TRUE(start_detached(game, nullptr, &game_pid));

    kill_child_tree(started.process);
    // The order matters: once the end of the tree has been reported, the exit code must be there
    // without any further waiting, hence the 0 in the next call. SIGKILL is 9, so the code is 137.
    EXPECT_TRUE(wait_child_tree_end(started.process, 30000));
    EXPECT_EQ(wait_child(started.process, 0), std::optional<int>(128 + SIGKILL)) << "known once the tree has ended";
    EXPECT_FALSE(child_lost(started.process));
    for (std::size_t i = 0; i < pids.size(); ++i) EXPECT_FALSE(alive(pids[i])) << escape_names[i];
    EXPECT_EQ(read_all(started.output), "") << "nobody holds the output any more";
    EXPECT_TRUE(alive(game_pid)) << "the game keeps running";
    // Nothing else would end the sleeper, and it would outlive the test by minutes.
    kill(static_cast<pid_t>(game_pid), SIGKILL);
    close_child_pipe(started.output);
    release_child(started.process);
}

// A tree that ends by itself takes its keeper with it, whether it is released with the end of its tree or not.
TEST(ChildProcessPosix, AKeeperGoesWithItsTree)
{
    for (const bool end_on_release : {false, true}) {
        ChildLaunch launch;
        launch.program = "/bin/sh";
        // The short sleep leaves time to look up the keeper through the child's parent before the
        // child has ended.
        launch.args = {"-c", "sleep 0.3; exit 4"};
        launch.own_tree = true;
        launch.end_tree_on_release = end_on_release;
        const ChildStart started = start_child(launch);
        ASSERT_NE(started.process, nullptr);
        const auto keeper = static_cast<pid_t>(fixtures::parent_of(child_pid(started.process)));
        // Pid 1 is init, which would mean that the child has no keeper above it.
        ASSERT_GT(keeper, 1);
        EXPECT_EQ(wait_child(started.process, 30000), std::optional<int>(4));
        // Without end_tree_on_release this call does not ask for the end of the tree, so in that
        // round the keeper has to go on its own.
        release_child(started.process);
        EXPECT_TRUE(gone_within(keeper, fixtures::wait_limit_ms)) << end_on_release;
    }
}

// The tree also ends when the program that started it is killed (nothing of it runs to clean up), and when its keeper
// is told to end (a kill by the user); nothing of it is left to run on under init.
TEST(ChildProcessPosix, ATreeEndsWhenItsStarterOrItsKeeperIsKilled)
{
    const struct {
        const char* what;
        bool kill_keeper; // else the starter
    } cases[] = {{"the starter is killed", false}, {"the keeper is told to end", true}};
    for (const auto& c : cases) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        // A real process of its own is needed, because the test kills it with SIGKILL and has to
        // go on itself.
        const pid_t starter = fork();
        if (starter == 0) {
            // The starter hands the tree's output to the test and waits to be killed.
            dup2(report[1], 1);
            close(report[0]);
            ChildLaunch launch = escapes_launch();
            launch.output = ChildStream::Inherit;
            launch.end_tree_on_release = true;
            const ChildStart started = start_child(launch);
            // _exit skips the exit handlers and buffered output that the fork copied from the test
            // program.
            if (started.process == nullptr) _exit(1);
            const std::string line = "tree " + std::to_string(child_pid(started.process)) + "\n";
            (void)!write(1, line.data(), line.size());
            // Never releases the child, so end_tree_on_release cannot act here: the tree must end
            // without any help from its starter.
            for (;;) pause();
        }
        ASSERT_GT(starter, 0);
        // While the test held a write end of its own, its reads would never see the end of the
        // pipe.
        close(report[1]);
        std::string seen;
        char buffer[256];
        std::vector<int64_t> pids;
        // "tree " comes first because its pid is the shell's, and the keeper is found as the
        // parent of pids.front().
        for (const char* name : {"tree ", "stubborn ", "session ", "deep ", "envless ", "orphan "}) {
            // Up to 1000 waits of 50 ms for each name. At the end of the pipe the loop stops, and
            // the assertion below shows what did arrive.
            for (int i = 0; i < 1000 && seen.find(name) == std::string::npos; ++i) {
                pollfd waiting{report[0], POLLIN, 0};
                if (poll(&waiting, 1, 50) <= 0) continue;
                const ssize_t got = read(report[0], buffer, sizeof buffer);
                if (got <= 0) break;
                seen.append(buffer, static_cast<std::size_t>(got));
            }
            const std::size_t at = seen.find(name);
            ASSERT_NE(at, std::string::npos) << c.what << name << seen;
            pids.push_back(std::atoll(seen.c_str() + at + std::strlen(name)));
        }
        // Looked up before the kill: once the keeper is gone, its children get another parent and
        // it could not be found this way.
        const auto keeper = static_cast<pid_t>(fixtures::parent_of(pids.front()));
        ASSERT_GT(keeper, 1) << c.what;
        ASSERT_NE(keeper, starter) << "the tree is not below its starter";
        // The starter gets SIGKILL, which no program can catch, so it cannot clean up. The keeper
        // gets SIGTERM, which it can catch and answer by ending its tree.
        kill(c.kill_keeper ? keeper : starter, c.kill_keeper ? SIGTERM : SIGKILL);
        for (const int64_t pid : pids) EXPECT_TRUE(gone_within(pid, fixtures::wait_limit_ms)) << c.what << " " << pid;
        EXPECT_TRUE(gone_within(keeper, fixtures::wait_limit_ms)) << c.what;
        // In the keeper's case the starter is still in pause and has to be ended now. In the other
        // case it is already dead but not yet collected, so the pid is still its own and the
        // signal changes nothing. waitpid then collects it in both.
        kill(starter, SIGKILL);
        int status = 0;
        waitpid(starter, &status, 0);
        close(report[0]);
    }
}

// A tree of every way out, started with a lock, and what a test needs to know of it.
struct LockedTree {
    fixtures::TempFolder folder;
    // Built from folder, so it has to stay declared after it: members are initialized in the order
    // of their declaration.
    std::string lock_path = (folder.path / "build.lock").string();
    ChildStart started;
    std::vector<int64_t> pids;
    pid_t keeper = 0;
};

// ASSERT macros need a function that returns void, and a fatal failure leaves only this function.
// Callers therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a
// half-filled tree.
void start_locked_tree(LockedTree& tree)
{
    TreeLockTake taken = TreeLockTake::Unusable;
    ChildLaunch launch = escapes_launch();
    // The lock goes into the launch and the tests do not release it themselves; that it becomes
    // free again is part of what they check.
    launch.tree_lock = take_tree_lock(tree.lock_path, &taken);
    ASSERT_EQ(taken, TreeLockTake::Taken);
    launch.end_tree_on_release = true;
    tree.started = start_child(launch);
    ASSERT_NE(tree.started.process, nullptr);
    // Waits for all the escaped processes, so that every one is running before a test kills
    // something.
    tree.pids = escaped_pids(tree.started.output, child_pid(tree.started.process));
    tree.keeper = static_cast<pid_t>(fixtures::parent_of(child_pid(tree.started.process)));
    ASSERT_GT(tree.keeper, 1);
    ASSERT_NE(tree.keeper, getpid()) << "the child runs under a keeper, not under us";
}

// For use after the tree has ended and before release_tree, since it still reads from the pipe
// that release_tree closes.
void expect_tree_gone(const LockedTree& tree, const char* what)
{
    for (std::size_t i = 0; i < tree.pids.size(); ++i)
        EXPECT_TRUE(gone_within(tree.pids[i], fixtures::wait_limit_ms)) << what << " " << escape_names[i];
    EXPECT_EQ(read_all(tree.started.output), "") << what << ": nobody holds the output any more";
    EXPECT_FALSE(tree_lock_held(tree.lock_path)) << what;
}

void release_tree(LockedTree& tree)
{
    close_child_pipe(tree.started.output);
    release_child(tree.started.process);
}

// The lock stays with the tree, not with us: a second tree cannot take it while any process of the first lives, and
// it is free once the tree has ended.
TEST(ChildProcessPosix, TheTreeHoldsItsLockWhileAnyOfItLives)
{
    LockedTree tree;
    ASSERT_NO_FATAL_FAILURE(start_locked_tree(tree));
    EXPECT_TRUE(tree_lock_held(tree.lock_path));
    // Starts as Taken, the opposite of what is expected, so Held proves that the refused call
    // wrote its answer.
    TreeLockTake second = TreeLockTake::Taken;
    EXPECT_EQ(take_tree_lock(tree.lock_path, &second), nullptr);
    EXPECT_EQ(second, TreeLockTake::Held);

    kill_child_tree(tree.started.process);
    EXPECT_TRUE(wait_child_tree_end(tree.started.process, 30000));
    expect_tree_gone(tree, "ended");
    TreeLock* again = take_tree_lock(tree.lock_path, &second);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(second, TreeLockTake::Taken);
    // This lock was never given to a launch, so here the test has to release it.
    release_tree_lock(again);
    release_tree(tree);
}

// A keeper killed from outside (SIGKILL: it cannot end the tree first) leaves a lost child whose tree is still ended
// from here: the processes that hold its lock or its output. One that is stopped does not hold up the end either.
TEST(ChildProcessPosix, ATreeIsEndedFromHereWhenItsKeeperIsKilledOrStopped)
{
    {
        // Each case has a block of its own, so its folder and lock file are gone before the next
        // one starts.
        LockedTree tree;
        ASSERT_NO_FATAL_FAILURE(start_locked_tree(tree));
        kill(tree.keeper, SIGKILL);
        bool lost = false;
        // Up to 3000 looks with 10 ms between, about 30 seconds: the loss is noticed a little
        // after the kill, not at once.
        for (int i = 0; i < 3000 && !lost; ++i) {
            lost = child_lost(tree.started.process);
            if (!lost) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(lost) << "the keeper's end is seen";
        EXPECT_EQ(wait_child(tree.started.process, 0), std::nullopt) << "no exit code is made up";
        EXPECT_TRUE(tree_lock_held(tree.lock_path)) << "the tree runs on without its keeper";
        // The script's processes still run and hold the lock, so losing the keeper must not be
        // taken for the end of the tree.
        EXPECT_FALSE(child_tree_ended(tree.started.process));
        kill_child_tree(tree.started.process);
        EXPECT_TRUE(wait_child_tree_end(tree.started.process, 30000));
        expect_tree_gone(tree, "keeper killed");
        release_tree(tree);
    }
    {
        LockedTree tree;
        ASSERT_NO_FATAL_FAILURE(start_locked_tree(tree));
        // A stopped process handles nothing until it is continued, so the keeper cannot help with
        // the kill that follows.
        kill(tree.keeper, SIGSTOP);
        kill_child_tree(tree.started.process);
        EXPECT_TRUE(wait_child_tree_end(tree.started.process, 30000));
        expect_tree_gone(tree, "keeper stopped");
        // Unlike the killed keeper above, a stopped one still exists, and here its child is not
        // counted as lost.
        EXPECT_FALSE(child_lost(tree.started.process));
        // Without this the keeper would stay stopped and never get to end.
        kill(tree.keeper, SIGCONT);
        EXPECT_TRUE(gone_within(tree.keeper, fixtures::wait_limit_ms)) << "it ends once it runs again and finds nothing left";
        release_tree(tree);
    }
    {
        // A child that ends by itself while its keeper is stopped: lost once the keeper has stayed silent a while.
        fixtures::TempFolder folder;
        TreeLockTake taken = TreeLockTake::Unusable;
        ChildLaunch launch;
        launch.program = "/bin/sh";
        launch.args = {"-c", "read line; exit 3"};
        launch.own_tree = true;
        launch.tree_lock = take_tree_lock((folder.path / "build.lock").string(), &taken);
        ASSERT_EQ(taken, TreeLockTake::Taken);
        const ChildStart started = start_child(launch);
        ASSERT_NE(started.process, nullptr);
        const auto keeper = static_cast<pid_t>(fixtures::parent_of(child_pid(started.process)));
        ASSERT_GT(keeper, 1);
        ASSERT_NE(keeper, getpid()) << "the child runs under a keeper, not under us";
        kill(keeper, SIGSTOP);
        bool lost = false;
        // Twice as many looks as for the killed keeper, about 60 seconds: a stopped keeper gives
        // no sign of its own, so the loss shows only after a time of silence.
        for (int i = 0; i < 6000 && !lost; ++i) {
            lost = child_lost(started.process);
            if (!lost) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(lost) << "the child ended (no input), the keeper said nothing";
        // The shell ends with 3, but that code would have to come through the keeper. It stays
        // unknown instead of being guessed.
        EXPECT_EQ(wait_child(started.process, 0), std::nullopt);
        EXPECT_TRUE(wait_child_tree_end(started.process, 30000));
        kill(keeper, SIGCONT);
        EXPECT_TRUE(gone_within(keeper, fixtures::wait_limit_ms));
        release_child(started.process);
    }
}

// A daemon that drops every descriptor it was given holds neither the lock nor the output; once the keeper is killed
// or stopped, the mark in its environment still tells it apart, and the tree has not ended while it runs.
TEST(ChildProcessPosix, ADaemonWithoutTheTreesFilesEndsByItsMark)
{
    const struct {
        const char* what;
        int keeper_signal;
    } cases[] = {{"keeper killed", SIGKILL}, {"keeper stopped", SIGSTOP}};
    for (const auto& c : cases) {
        fixtures::TempFolder folder;
        TreeLockTake taken = TreeLockTake::Unusable;
        ChildLaunch launch;
        launch.program = "/bin/sh";
        launch.args = {"-c", "setsid sh -c 'exec 0<&- 1>&- 2>&- 3>&-; exec sleep 300' & echo \"daemon $!\"; wait"};
        launch.environment = {{"CFT_TEST_MARK", folder.path.string()}};
        launch.tree_mark = "CFT_TEST_MARK=" + folder.path.string();
        launch.output = ChildStream::Pipe;
        launch.own_tree = true;
        launch.end_tree_on_release = true;
        const std::string lock_path = (folder.path / "build.lock").string();
        launch.tree_lock = take_tree_lock(lock_path, &taken);
        ASSERT_EQ(taken, TreeLockTake::Taken);
        const ChildStart started = start_child(launch);
        ASSERT_NE(started.process, nullptr) << c.what;
        std::string seen;
        const std::string daemon_line = wait_for_line(started.output, seen, "daemon ").value_or("");
        const auto daemon = static_cast<pid_t>(std::atoll(daemon_line.c_str()));
        ASSERT_GT(daemon, 1) << c.what << seen;
        const std::string fds = "/proc/" + std::to_string(daemon) + "/fd";
        EXPECT_TRUE(fixtures::wait_until(
            [&] { return fs::exists(fds) && fs::is_empty(fds) && fixtures::read_text("/proc/" + std::to_string(daemon) +
                                                                                    "/comm") == "sleep\n"; },
            fixtures::wait_limit, "the daemon without descriptors"))
            << c.what;
        const auto keeper = static_cast<pid_t>(fixtures::parent_of(child_pid(started.process)));
        ASSERT_GT(keeper, 1) << c.what;
        kill(keeper, c.keeper_signal);
        kill_child_tree(started.process);
        EXPECT_TRUE(wait_child_tree_end(started.process, fixtures::wait_limit_ms)) << c.what;
        EXPECT_FALSE(alive(daemon)) << c.what << ": the tree was said to have ended while its daemon runs";
        kill(daemon, SIGKILL);
        kill(keeper, SIGCONT);
        EXPECT_TRUE(gone_within(keeper, fixtures::wait_limit_ms)) << c.what;
        close_child_pipe(started.output);
        release_child(started.process);
    }
}

// A kill by setup's command line (pkill -f) must not reach the keeper: it would leave the tree to init.
TEST(ChildProcessPosix, TheKeeperHasACommandLineOfItsOwn)
{
    LockedTree tree;
    ASSERT_NO_FATAL_FAILURE(start_locked_tree(tree));
    // In /proc a command line has a zero byte after each argument. Spaces make it one readable
    // text in which the first word can be cut off.
    const auto words = [](std::string text) {
        std::replace(text.begin(), text.end(), '\0', ' ');
        return text;
    };
    const std::string ours = words(fixtures::read_text("/proc/self/cmdline"));
    const std::string keeper = words(fixtures::read_text("/proc/" + std::to_string(tree.keeper) + "/cmdline"));
    // rfind from position 0 matches only at the beginning, so this asks whether the text starts
    // with the name.
    EXPECT_EQ(keeper.rfind("cft-tree-keeper", 0), 0u) << keeper;
    // The first word of our own command line is the test program's path; none of it may be left in
    // the keeper's, or a search by that path would match both.
    EXPECT_EQ(keeper.find(ours.substr(0, ours.find(' '))), std::string::npos) << keeper;
    // Linux keeps at most 15 characters of a process name here. "cft-tree-keeper" has exactly 15,
    // so it appears whole; a longer name would be cut.
    EXPECT_EQ(fixtures::read_text("/proc/" + std::to_string(tree.keeper) + "/comm"), "cft-tree-keeper\n");
    kill_child_tree(tree.started.process);
    EXPECT_TRUE(wait_child_tree_end(tree.started.process, 30000));
    release_tree(tree);
}

// Runs body in a forked starter and returns its exit code (-1 when it did not end within the time).
int run_starter(const std::function<int()>& body, int timeout_ms)
{
    const pid_t starter = fork();
    if (starter == 0) _exit(body());
    if (starter < 0) return -1;
    for (int waited = 0; waited < timeout_ms; waited += 10) {
        int status = 0;
        if (waitpid(starter, &status, WNOHANG) == starter) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(starter, SIGKILL);
    waitpid(starter, nullptr, 0);
    return -1;
}

// Our children as the kernel lists them (this process has a single thread here).
std::vector<pid_t> own_children()
{
    std::vector<pid_t> children;
    std::istringstream listed(fixtures::read_text("/proc/self/task/" + std::to_string(getpid()) + "/children"));
    for (long pid = 0; listed >> pid;) children.push_back(static_cast<pid_t>(pid));
    return children;
}

// Collects every ended child; true while a live one is left.
bool live_child_left()
{
    for (int status = 0;;) {
        const pid_t ended = waitpid(-1, &status, WNOHANG);
        if (ended == 0) return true;
        if (ended < 0) return errno != ECHILD;
    }
}

// A process that forks and lets its parent exit, again and again, outside the child's group, is on the move
// whenever a round looks for it: the tree has ended only once nothing of it runs, however its end was asked for.
// The starter is a subreaper too, so that whatever outlives the keeper comes to it (and is ended there), not to init.
TEST(ChildProcessPosix, TheTreeEndOutrunsAProcessThatKeepsForking)
{
    enum Outcome { Clean, Escaped, NoHopper, NoEnd, NoKeeper };
    const struct {
        const char* what;
        bool release; // else a kill of the tree
    } ends[] = {{"killed", false}, {"released", true}};
    for (const auto& end : ends) {
        const int outcome = run_starter(
            [&] {
                prctl(PR_SET_CHILD_SUBREAPER, 1);
                ChildLaunch launch;
                launch.program = "/bin/sh";
                // A pause between hops and an end after a few thousand keep a fault from flooding the machine.
                launch.args = {"-c", "perl -e \"$0\" & exec sleep 300",
                               "use POSIX (); POSIX::setsid(); "
                               "for (1 .. 4000) { select(undef, undef, undef, 0.001); exit 0 if fork; }"};
                launch.own_tree = true;
                launch.end_tree_on_release = true;
                const ChildStart started = start_child(launch);
                if (started.process == nullptr) return NoHopper;
                const auto keeper = static_cast<pid_t>(fixtures::parent_of(child_pid(started.process)));
                // The hopper is not ours yet: it is below the keeper. Wait until it shows in the keeper's tree.
                const auto hopper_runs = [&] {
                    const std::string children = fixtures::read_text("/proc/" + std::to_string(keeper) + "/task/" +
                                                                      std::to_string(keeper) + "/children");
                    return std::count(children.begin(), children.end(), ' ') >= 2;
                };
                if (!fixtures::wait_until(hopper_runs, fixtures::wait_limit, "the hopper")) return NoHopper;
                if (end.release) {
                    release_child(started.process);
                } else {
                    kill_child_tree(started.process);
                    if (!wait_child_tree_end(started.process, fixtures::wait_limit_ms)) return NoEnd;
                }
                // The keeper came to us when its parent ended; once it has gone, so must have the whole tree.
                int status = 0;
                if (!fixtures::wait_until([&] { return waitpid(keeper, &status, WNOHANG) == keeper; },
                                          fixtures::wait_limit, "the keeper's end"))
                    return NoKeeper;
                if (!end.release) release_child(started.process);
                bool escaped = false;
                for (int round = 0; round < 100000 && live_child_left(); ++round) {
                    escaped = true;
                    for (const pid_t pid : own_children())
                        if (const pid_t group = getpgid(pid); group > 1 && group != getpgid(0)) kill(-group, SIGKILL);
                }
                return escaped ? Escaped : Clean;
            },
            fixtures::wait_limit_ms * 3);
        EXPECT_EQ(outcome, Clean) << end.what << " (1: a process of the tree outlived its keeper's word)";
    }
}

// A process whose first thread ended alone shows as a zombie while its other threads run (Wine's services do this
// at their end): it cannot be reaped until it is killed, so a keeper that passes zombies over would wait for good.
TEST(ChildProcessPosix, TheTreeEndKillsAZombieWithLiveThreads)
{
    enum Outcome { Clean, NoHalfDead, NoEnd, NoKeeper };
    const int outcome = run_starter(
        [] {
            prctl(PR_SET_CHILD_SUBREAPER, 1);
            ChildLaunch launch;
            launch.program = "/bin/sh";
            // Out of the child's group and session, its first thread ends (SYS_exit) while a second one sleeps.
            launch.args = {"-c", "perl -e \"$0\" & exec sleep 300",
                           "use POSIX (); POSIX::setsid(); use threads; threads->create(sub { sleep 300 }); "
                           "select(undef, undef, undef, 0.1); syscall(60, 0);"};
            launch.own_tree = true;
            const ChildStart started = start_child(launch);
            if (started.process == nullptr) return NoHalfDead;
            const auto keeper = static_cast<pid_t>(fixtures::parent_of(child_pid(started.process)));
            const std::string shell = std::to_string(child_pid(started.process)); // perl's parent until it ends
            const auto half_dead = [&] {
                const std::string children = fixtures::read_text("/proc/" + shell + "/task/" + shell + "/children");
                std::istringstream listed(children);
                for (long pid = 0; listed >> pid;) {
                    const std::string status = fixtures::read_text("/proc/" + std::to_string(pid) + "/status");
                    if (status.find("State:\tZ") != std::string::npos &&
                        status.find("Threads:\t2") != std::string::npos)
                        return true;
                }
                return false;
            };
            if (!fixtures::wait_until(half_dead, fixtures::wait_limit, "a zombie with a live thread")) {
                kill(keeper, SIGKILL);
                return NoHalfDead;
            }
            kill_child_tree(started.process);
            const bool ended = wait_child_tree_end(started.process, fixtures::wait_limit_ms);
            if (!ended) kill(keeper, SIGKILL); // what it waits for comes to us and is ended below
            int status = 0;
            const bool keeper_gone = fixtures::wait_until(
                [&] { return waitpid(keeper, &status, WNOHANG) == keeper; }, fixtures::wait_limit, "the keeper's end");
            release_child(started.process);
            for (const pid_t pid : own_children()) kill(pid, SIGKILL);
            while (waitpid(-1, &status, WNOHANG) > 0) {
            }
            return !ended ? NoEnd : !keeper_gone ? NoKeeper : Clean;
        },
        fixtures::wait_limit_ms * 3);
    EXPECT_EQ(outcome, Clean) << "(2: the tree's end waited for a process that only a kill could end)";
}

// With no descriptor left for its pipes, a start fails before looking for the program, and says it was the pipes.
TEST(ChildProcessPosix, AStartWithoutRoomForItsPipesSaysSo)
{
    for (const bool own_tree : {false, true}) {
        const int code = run_starter(
            [&] {
                // open returns the lowest free number. If that is 5, then 0 to 4 are in use, and a
                // limit of 5 allows only numbers below 5, so not one more can be opened.
                const int lowest_free = open("/dev/null", O_RDONLY);
                if (lowest_free < 0) return 10;
                close(lowest_free);
                const rlimit limit{static_cast<rlim_t>(lowest_free), static_cast<rlim_t>(lowest_free)};
                // Done in the forked starter, since the hard limit is lowered too and an ordinary
                // process cannot raise it again. The test program keeps its own limit.
                if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 11;
                ChildLaunch launch;
                launch.program = "/bin/true";
                launch.output = ChildStream::Pipe;
                launch.own_tree = own_tree;
                const ChildStart started = start_child(launch);
                if (started.process != nullptr) return 12;
                if (!started.pipe_failed) return 13;
                // EMFILE is the error for a process that has used up its own descriptors. The
                // codes 10 to 14 tell which step went wrong.
                return started.error_code == EMFILE ? 0 : 14;
            },
            fixtures::wait_limit_ms);
        EXPECT_EQ(code, 0) << "own tree " << own_tree;
    }
}

// A program started with some of its standard streams closed gets its pipes at 0-2: they must still reach the child
// whole, whichever of them a pipe's end took.
TEST(ChildProcessPosix, StartsFromAProcessWithoutStandardStreams)
{
    // In the first case the closed input makes read fail, so "no-input" follows the two other
    // lines. In the second that line goes to the discarded output along with "out", and only "err"
    // comes through the pipe.
    const struct {
        const char* what;
        int closed; // 0 .. closed-1 are closed in the starter
        ChildStream output;
        bool error_pipe; // else joined to the output
        const char* expected;
    } cases[] = {
        {"all closed, output and error joined", 3, ChildStream::Pipe, false, "out\nerr\nno-input\n"},
        {"input and output closed, only the error piped", 2, ChildStream::Discard, true, "err\n"},
    };
    for (const auto& c : cases) {
        for (const bool own_tree : {false, true}) {
            const int code = run_starter(
                [&] {
                    // New descriptors take the lowest free numbers, so after this the pipes made
                    // by start_child land on the very numbers that the child needs for its own
                    // standard streams.
                    for (int fd = 0; fd < c.closed; ++fd) close(fd);
                    ChildLaunch launch;
                    launch.program = "/bin/sh";
                    launch.args = {"-c", "echo out; echo err >&2; read line || echo no-input"};
                    launch.output = c.output;
                    launch.error = c.error_pipe ? ChildStream::Pipe : ChildStream::Inherit;
                    launch.error_joins_output = !c.error_pipe;
                    launch.own_tree = own_tree;
                    const ChildStart started = start_child(launch);
                    if (started.process == nullptr) return 10;
                    ChildPipe* pipe = c.error_pipe ? started.error : started.output;
                    std::string text;
                    char buffer[256];
                    // Own limits of 20 seconds for the reads and for the wait keep a stuck child
                    // from using up the 60 seconds given to the starter.
                    for (std::ptrdiff_t got; (got = read_child_pipe(pipe, buffer, sizeof buffer, 20000)) > 0;)
                        text.append(buffer, static_cast<std::size_t>(got));
                    const std::optional<int> exit_code = wait_child(started.process, 20000);
                    return text == c.expected && exit_code == 0 ? 0 : 11;
                },
                60000);
            EXPECT_EQ(code, 0) << c.what << ", own tree " << own_tree;
        }
    }
}

// Every start gives the program the dispositions and mask a program expects, whatever ours are.
TEST(ChildProcessPosix, ChildrenStartWithPlainSignals)
{
    Scratch scratch;
    sigset_t blocked;
    sigset_t old_mask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    // A blocked signal stays blocked and an ignored one stays ignored across fork and exec, so
    // without a reset by the start both settings would show up in the child. One signal is used
    // for each.
    pthread_sigmask(SIG_BLOCK, &blocked, &old_mask);
    struct sigaction ignore {};
    struct sigaction old_action {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGUSR2, &ignore, &old_action);
    // With sh -c the first word after the script becomes $0, here the output file. exec puts grep
    // in the place of the shell, so /proc/self shows the process that was started and not a child
    // of it.
    const std::string script = "exec grep -E '^(SigBlk|SigIgn)' /proc/self/status > \"$0\"";
    const struct {
        const char* what;
        bool detached;
        bool own_tree;
    } starts[] = {{"plain", false, false}, {"under a keeper", false, true}, {"detached", true, false}};
    for (const auto& start : starts) {
        // A file for each start, so that no round can read the result of the one before.
        const std::string out = scratch.file(start.what);
        ChildLaunch launch;
        launch.program = "/bin/sh";
        launch.args = {"-c", script, out};
        launch.own_tree = start.own_tree;
        if (start.detached) {
            ASSERT_TRUE(start_detached(launch)) << start.what;
        } else {
            const ChildStart started = start_child(launch);
            ASSERT_NE(started.process, nullptr) << start.what;
            EXPECT_EQ(wait_child(started.process, 30000), std::optional<int>(0)) << start.what;
            release_child(started.process);
        }
        std::string text;
        // The detached start gives nothing to wait on, so the file is read until its second line
        // is there, with up to 30 seconds of pauses.
        for (int i = 0; i < 3000 && text.find("SigIgn") == std::string::npos; ++i) {
            text = fixtures::read_text(out);
            if (text.find("SigIgn") == std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Each digit stands for four signals, and zeros mean none. On common Linux systems SIGUSR1
        // is 10 and SIGUSR2 is 12, so inherited settings would show as 0000000000000200 and
        // 0000000000000800.
        EXPECT_EQ(text, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n") << start.what;
    }
    // Both settings belong to the test program itself, so they are put back for the tests that run
    // after this one.
    sigaction(SIGUSR2, &old_action, nullptr);
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
}
#endif

} // namespace
