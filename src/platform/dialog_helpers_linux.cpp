#include "platform/dialog_helpers.hpp"

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/proc_stat_linux.hpp"

namespace {

constexpr const char* helper_names[] = {"zenity", "kdialog"};

bool is_number(const char* name)
{
    if (*name == '\0') return false;
    for (; *name != '\0'; ++name)
        if (*name < '0' || *name > '9') return false;
    return true;
}

std::string first_line(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Our children as the kernel lists them for each of our threads (a dialog is started from SDL's thread); only when
// that list cannot be read, every process whose parent we are.
std::vector<pid_t> our_children()
{
    std::vector<pid_t> children;
    bool listed = false;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* task = readdir(tasks)) {
            if (!is_number(task->d_name)) continue;
            std::ifstream in(std::string("/proc/self/task/") + task->d_name + "/children");
            if (!in) continue;
            listed = true;
            for (long pid = 0; in >> pid;) children.push_back(static_cast<pid_t>(pid));
        }
        closedir(tasks);
    }
    if (listed) return children;
    const pid_t self = getpid();
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc)) {
            if (!is_number(entry->d_name)) continue;
            const auto pid = static_cast<pid_t>(std::stol(entry->d_name));
            if (static_cast<pid_t>(proc_stat_field(pid, 4)) == self) children.push_back(pid);
        }
        closedir(proc);
    }
    return children;
}

bool is_dialog_helper(pid_t pid)
{
    const std::string name = first_line("/proc/" + std::to_string(pid) + "/comm");
    for (const char* helper : helper_names)
        if (name == helper) return true;
    return false;
}

} // namespace

void end_dialog_helpers()
{
    const pid_t self = getpid();
    for (const pid_t pid : our_children()) {
        // Held by a pidfd before it is looked at: the process judged is the one killed, even if its id is reused.
        const long pidfd = syscall(SYS_pidfd_open, pid, 0u);
        if (pidfd < 0) continue;
        if (static_cast<pid_t>(proc_stat_field(pid, 4)) == self && is_dialog_helper(pid))
            syscall(SYS_pidfd_send_signal, static_cast<int>(pidfd), SIGKILL, nullptr, 0u);
        close(static_cast<int>(pidfd));
    }
}
