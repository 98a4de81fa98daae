#include "process_helpers.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/process.hpp"

#ifdef _WIN32
#include <windows.h>

#include "platform/utf16_win32.hpp"
#else
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fixtures {

void set_environment(const char* name, const std::optional<std::string>& value)
{
#ifdef _WIN32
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

bool gone_within(int64_t pid, int ms)
{
    for (int waited = 0; waited < ms && process_alive(pid); waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !process_alive(pid);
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
    if (child == 0) _exit(check() ? 0 : 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) != child) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

} // namespace fixtures
