#include "platform/process.hpp"

#include "platform/proc_stat_linux.hpp"

#include <cerrno>
#include <csignal>

#include <unistd.h>

bool process_is_zombie(int32_t pid)
{
    return proc_stat_state(static_cast<pid_t>(pid)) == 'Z';
}

bool process_is_running(int32_t pid)
{
    if (pid <= 0) return false; // kill() would address a process group
    if (kill(static_cast<pid_t>(pid), 0) == 0) return !process_is_zombie(pid);
    return errno == EPERM; // exists, but belongs to someone else
}

int32_t current_process_id()
{
    return static_cast<int32_t>(getpid());
}

std::optional<uint64_t> process_start_time(int32_t pid)
{
    if (pid <= 0) return std::nullopt;
    constexpr int start_time_field = 22;
    // Counted from boot, not from the wall clock: a clock set meanwhile never changes a running process's start.
    const unsigned long ticks = proc_stat_field(static_cast<pid_t>(pid), start_time_field);
    if (ticks == 0) return std::nullopt;
    return static_cast<uint64_t>(ticks);
}
