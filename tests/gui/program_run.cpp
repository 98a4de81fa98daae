#include "program_run.hpp"

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/child_process.hpp"
#include "wait_until.hpp"

using fixtures::wait_limit;
using fixtures::wait_until;

namespace {

ChildLaunch launch_of(const std::vector<std::string>& argv, const ProgramRun& run)
{
    ChildLaunch launch;
    launch.program = argv.front();
    launch.args.assign(argv.begin() + 1, argv.end());
    launch.environment = run.env;
    launch.working_folder = run.working_folder;
    launch.output = ChildStream::Discard; // build output would only clutter the test log
    launch.own_tree = true;               // so a timeout also ends Wine's helpers
    return launch;
}

// The command line run by sh under a time limit, so that nothing it waits for can hang the test run.
std::string bounded(const std::string& command)
{
    std::string quoted = "'";
    for (const char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "timeout " + std::to_string(wait_limit.count()) + " sh -c " + quoted + "'";
}

void fail_when_timed_out(int status, const std::string& command)
{
    constexpr int timeout_status = 124; // what timeout(1) returns when it stopped the command
    if (WIFEXITED(status) && WEXITSTATUS(status) == timeout_status)
        ADD_FAILURE() << "waited " << wait_limit.count() << " s in vain for: " << command;
}

// The first window an xdotool search (of shown windows) finds. A search fails as a whole when a window it looks at
// goes away meanwhile (Wine makes and drops windows while a program starts), so it is asked again until one is found.
// When none is found, what the display holds tells a window never made from one made but not shown.
testing::AssertionResult window_found(const std::string& search, std::string& id, const std::string& what)
{
    testing::AssertionResult found = wait_until(
        [&] {
            const std::string ids = shell_output("xdotool search --onlyvisible " + search + " 2> /dev/null");
            id = ids.substr(0, ids.find('\n'));
            return !id.empty();
        },
        wait_limit, what, std::chrono::milliseconds(250));
    if (!found) found << "; the display's windows:\n" << shell_output("xwininfo -root -tree 2>&1 | head -n 40");
    return found;
}

} // namespace

std::string program_under_test()
{
    const char* program = std::getenv("CFT_TEST_PROGRAM");
    return program != nullptr ? program : "";
}

bool runs_under_wine()
{
    const char* runner = std::getenv("CFT_TEST_RUNNER");
    return runner != nullptr && *runner != '\0';
}

ChildProcess* start_command(const std::vector<std::string>& argv, const ProgramRun& run)
{
    std::vector<std::string> command = argv;
    if (command.empty()) {
        if (runs_under_wine()) command.push_back(std::getenv("CFT_TEST_RUNNER"));
        command.push_back(run.program.empty() ? program_under_test() : run.program);
        command.insert(command.end(), run.args.begin(), run.args.end());
    }
    ChildLaunch launch = launch_of(command, run);
    // The program's own complaints (it writes to standard error only when it cannot go on) belong in a failed
    // test's log; other commands' do not.
    launch.error = argv.empty() ? ChildStream::Inherit : ChildStream::Discard;
    return start_child(launch).process;
}

int64_t command_pid(const ChildProcess* command)
{
    return child_pid(command);
}

std::optional<int> wait_command(ChildProcess* command, int timeout_ms)
{
    return wait_child(command, timeout_ms);
}

void end_command(ChildProcess* command)
{
    kill_child_tree(command);
    EXPECT_TRUE(wait_until([&] { return child_tree_ended(command); }, wait_limit,
                           "a command's processes to end after it was killed"));
    release_child(command);
}

ProgramResult run_program(const ProgramRun& run)
{
    std::vector<std::string> argv;
    if (runs_under_wine()) argv.push_back(std::getenv("CFT_TEST_RUNNER"));
    argv.push_back(run.program.empty() ? program_under_test() : run.program);
    argv.insert(argv.end(), run.args.begin(), run.args.end());

    ProgramResult result;
    ChildLaunch launch = launch_of(argv, run);
    launch.error = ChildStream::Pipe;
    const ChildStart started = start_child(launch);
    if (started.process == nullptr) return result;
    // Standard error is read while waiting, so a chatty program never blocks on a full pipe.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.timeout_seconds);
    char buffer[4096];
    bool output_open = true;
    std::optional<int> exit_code;
    while (!(exit_code = child_exit_code(started.process))) {
        if (std::chrono::steady_clock::now() > deadline) {
            result.timed_out = true;
            ADD_FAILURE() << argv[runs_under_wine() ? 1 : 0] << " did not end within " << run.timeout_seconds << " s";
            kill_child_tree(started.process);
            exit_code = wait_child(started.process, 10000);
            break;
        }
        const std::ptrdiff_t got = output_open ? read_child_pipe(started.error, buffer, sizeof buffer, 20) : -1;
        if (got > 0) result.stderr_text.append(buffer, static_cast<std::size_t>(got));
        if (got < 0) {
            output_open = false;
            wait_child(started.process, 20);
        }
    }
    // What is left in the pipe; helpers that still hold it are not waited for.
    for (std::ptrdiff_t got; output_open && (got = read_child_pipe(started.error, buffer, sizeof buffer, 200)) > 0;)
        result.stderr_text.append(buffer, static_cast<std::size_t>(got));
    close_child_pipe(started.error);
    release_child(started.process);
    if (exit_code && !result.timed_out) result.exit_code = *exit_code;
    return result;
}

int shell(const std::string& command)
{
    const int status = std::system(bounded(command).c_str());
    fail_when_timed_out(status, command);
    return status;
}

std::string shell_output(const std::string& command)
{
    std::string text;
    FILE* pipe = popen(bounded(command).c_str(), "r");
    if (pipe == nullptr) return text;
    std::array<char, 4096> buffer{};
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        text.append(buffer.data(), got);
    fail_when_timed_out(pclose(pipe), command);
    return text;
}

testing::AssertionResult window_shown(const std::string& title, std::string& id)
{
    return window_found("--name '^" + title + "$'", id, "a window titled " + title);
}

testing::AssertionResult window_of_process(int64_t pid, std::string& id)
{
    return window_found("--pid " + std::to_string(pid), id, "a window of process " + std::to_string(pid));
}
