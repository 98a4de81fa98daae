#include "program_run.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/child_process.hpp"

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
    launch.error = ChildStream::Discard;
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
    wait_child(command, 10000);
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

std::string window_id_of(const std::string& title)
{
    // A search fails as a whole when a window it looks at goes away meanwhile (Wine makes and drops windows while a
    // program starts), so it is asked again rather than waited on once.
    return "$(for try in $(seq 60); do id=$(xdotool search --onlyvisible --name '^" + title +
           "$' 2>/dev/null | head -1); if [ -n \"$id\" ]; then echo \"$id\"; break; fi; sleep 0.5; done)";
}

int shell(const std::string& command)
{
    return std::system(command.c_str());
}
