/*
 * Implements the process helpers of the tests: changing variables that children inherit, waiting
 * for a process to end, and running a check in a child that can be killed when it blocks. The
 * waits poll through wait_until, while liveness and parent lookups are left to the platform code.
 */
#include "process_helpers.hpp"

#include <algorithm>
#include <chrono>

#include "platform/process.hpp"
#include "wait_until.hpp"

#ifdef _WIN32
#include <windows.h>

#include "platform/utf16_win32.hpp"
#else
#include "platform/proc_stat_linux.hpp"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fixtures {

void set_environment(const char* name, const std::optional<std::string>& value)
{
#ifdef _WIN32
    // The converted strings live until the end of this full expression, so the pointers stay valid
    // during the call.
    SetEnvironmentVariableW(to_utf16(name).c_str(), value ? to_utf16(*value).c_str() : nullptr);
#else
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
#endif
}

bool process_alive(int64_t pid)
{
    return process_is_running(static_cast<int32_t>(pid));
}

testing::AssertionResult gone_within(int64_t pid, int ms)
{
    return wait_until([&] { return !process_alive(pid); }, std::chrono::milliseconds(ms),
                      "process " + std::to_string(pid) + " to end");
}

std::string native_program_path(std::string path)
{
#ifdef _WIN32
    std::replace(path.begin(), path.end(), '/', '\\'); // a rooted path on the drive of the build folder
#endif
    return path;
}

#ifndef _WIN32
bool passes_within(const std::function<bool()>& check, int seconds)
{
    const pid_t child = fork();
    // _exit skips the exit handlers and buffered output that the child copied from the test
    // program.
    if (child == 0) _exit(check() ? 0 : 1);
    int status = 0;
    if (!wait_until([&] { return waitpid(child, &status, WNOHANG) == child; }, std::chrono::seconds(seconds),
                    "the check to come back")) {
        kill(child, SIGKILL);
        // Collects the killed child, which would otherwise stay behind as a zombie.
        waitpid(child, &status, 0);
        return false;
    }
    // A child ended by a signal, such as a crash inside check, counts as a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int64_t parent_of(int64_t pid)
{
    constexpr int parent_field = 4;
    return static_cast<int64_t>(proc_stat_field(static_cast<pid_t>(pid), parent_field));
}
#endif

} // namespace fixtures
