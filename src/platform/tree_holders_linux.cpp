#include "platform/tree_holders.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/proc_stat_linux.hpp"

namespace {

constexpr int start_time_field = 22; // of /proc/<pid>/stat: clock ticks after boot

long number_of(const char* name)
{
    long value = 0;
    const char* c = name;
    for (; *c >= '0' && *c <= '9'; ++c) value = value * 10 + (*c - '0');
    return c != name && *c == '\0' ? value : -1;
}

bool holds_file(long pid, dev_t device, ino_t inode)
{
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return false;
    bool holds = false;
    while (const dirent* entry = readdir(listing)) {
        struct stat info {};
        if (number_of(entry->d_name) < 0 || fstatat(dirfd(listing), entry->d_name, &info, 0) != 0) continue;
        if ((holds = info.st_dev == device && info.st_ino == inode)) break;
    }
    closedir(listing);
    return holds;
}

bool carries(long pid, const std::string& mark)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    for (std::string entry; std::getline(in, entry, '\0');)
        if (entry == mark) return true;
    return false;
}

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
    const pid_t self = getpid();
    const uid_t user = getuid();
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return holders;
    while (const dirent* entry = readdir(proc)) {
        const long pid = number_of(entry->d_name);
        struct stat owner {};
        if (pid <= 1 || pid == self || fstatat(dirfd(proc), entry->d_name, &owner, 0) != 0 || owner.st_uid != user)
            continue;
        if (proc_stat_state(static_cast<pid_t>(pid)) == 'Z') continue;
        if ((have_lock && holds_file(pid, lock.st_dev, lock.st_ino)) || (have_mark && carries(pid, mark)))
            holders.push_back({pid, program_of(pid), proc_stat_field(static_cast<pid_t>(pid), start_time_field)});
    }
    closedir(proc);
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
