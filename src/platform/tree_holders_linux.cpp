#include "platform/tree_holders.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/proc_scan_linux.hpp"
#include "platform/proc_stat_linux.hpp"

namespace {

constexpr int start_time_field = 22; // of /proc/<pid>/stat: clock ticks after boot

std::string program_of(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

} // namespace

std::vector<TreeHolder> find_tree_holders(const std::string& lock_path, const std::string& mark)
{
    std::vector<TreeHolder> holders;
    struct stat lock {};
    const bool have_lock = !lock_path.empty() && stat(lock_path.c_str(), &lock) == 0;
    const bool have_mark = mark.find('=') != std::string::npos;
    if (!have_lock && !have_mark) return holders;
    const std::vector<FileId> files = {{lock.st_dev, lock.st_ino}};
    for (const pid_t pid : own_processes()) {
        if (proc_stat_state(pid) == 'Z') continue;
        if ((have_lock && process_holds_any(pid, files)) || (have_mark && process_carries(pid, mark)))
            holders.push_back({pid, program_of(pid), proc_stat_field(pid, start_time_field)});
    }
    std::sort(holders.begin(), holders.end(), [](const TreeHolder& a, const TreeHolder& b) { return a.pid < b.pid; });
    return holders;
}

bool end_tree_holder(const TreeHolder& holder)
{
    if (holder.pid <= 1) return false;
    // Taken by a pidfd first: once its start time is the one found, the signal reaches that very process.
    const long pidfd = syscall(SYS_pidfd_open, static_cast<pid_t>(holder.pid), 0u);
    if (pidfd < 0) return false;
    const bool same = proc_stat_field(static_cast<pid_t>(holder.pid), start_time_field) == holder.started;
    const bool asked = same && syscall(SYS_pidfd_send_signal, static_cast<int>(pidfd), SIGKILL, nullptr, 0u) == 0;
    close(static_cast<int>(pidfd));
    return asked;
}
