#include "platform/process.hpp"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

bool process_is_zombie(int32_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t name_end = text.rfind(')'); // the name may hold spaces and parentheses
    return name_end != std::string::npos && name_end + 2 < text.size() && text[name_end + 2] == 'Z';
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
