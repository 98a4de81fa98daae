#pragma once
// Runs the real program (natively, or a Windows build under Wine) as a child process for process-level tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
    std::string program;           // empty: the program under test
    std::vector<std::string> args; // after the program itself
    // Environment changes: a value sets the variable, nullopt removes it.
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
    std::string working_folder;
    int timeout_seconds = 90;
};

struct ProgramResult {
    int exit_code = -1;
    bool timed_out = false;
    std::string stderr_text;
};

// The program under test: $CFT_TEST_PROGRAM, started through $CFT_TEST_RUNNER when that is set (Wine).
std::string program_under_test();
bool runs_under_wine();

// Starts the program with the given arguments and waits for it (killing it after the timeout, which fails the test).
ProgramResult run_program(const ProgramRun& run);

struct ChildProcess;

// Starts any command in a process tree of its own without waiting (null when it could not start); end it with
// end_command. An empty argv starts the program of the run (under Wine when the tests run there).
ChildProcess* start_command(const std::vector<std::string>& argv, const ProgramRun& run);
int64_t command_pid(const ChildProcess* command);
// Waits up to timeout_ms for the command to end; its exit code, or nullopt while it runs.
[[nodiscard]] std::optional<int> wait_command(ChildProcess* command, int timeout_ms);
// Kills the command with everything it started, waits for it (failing the test when it outlives that) and releases it.
void end_command(ChildProcess* command);

// Runs a command line through the shell (xdotool, import, the X11 helpers) on the test's display; its exit status.
// A command still running after a minute is stopped and fails the test (xdotool's --sync waits for ever).
int shell(const std::string& command);
// What such a command line prints on its standard output.
std::string shell_output(const std::string& command);

// Waits for the X11 window with exactly this title (a regular expression of xdotool's) to be shown and mapped, and
// gives its id (Wine's windows carry their Windows titles).
[[nodiscard]] testing::AssertionResult window_shown(const std::string& title, std::string& id);
// The same for a window of the process pid.
[[nodiscard]] testing::AssertionResult window_of_process(int64_t pid, std::string& id);
