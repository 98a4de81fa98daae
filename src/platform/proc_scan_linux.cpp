/*
 * Answers questions about other processes by reading /proc afresh on each call. A process may end
 * at any moment, so whatever can't be opened or read is skipped or answered with false, never
 * reported as an error. A false therefore also covers processes this user may not look into.
 */
#include "platform/proc_scan_linux.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// The whole name must be digits: "42" gives 42, while "self", ".", "12a" and an empty name give
// -1.
long number_of(const char* name)
{
    long value = 0;
    const char* c = name;
    for (; *c >= '0' && *c <= '9'; ++c) value = value * 10 + (*c - '0');
    return c != name && *c == '\0' ? value : -1;
}

} // namespace

std::vector<pid_t> own_processes()
{
    std::vector<pid_t> found;
    const pid_t self = getpid();
    const uid_t user = getuid();
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    while (const dirent* entry = readdir(proc)) {
        const long pid = number_of(entry->d_name);
        struct stat owner {};
        if (pid > 1 && pid != self && fstatat(dirfd(proc), entry->d_name, &owner, 0) == 0 && owner.st_uid == user)
            found.push_back(static_cast<pid_t>(pid));
    }
    closedir(proc);
    return found;
}

bool process_holds_any(pid_t pid, const std::vector<FileId>& files)
{
    if (files.empty()) return false;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return false;
    bool holds = false;
    while (const dirent* entry = readdir(listing)) {
        struct stat info {};
        // Entries here are links; flags of 0 make fstatat follow them, so device and inode are
        // those of the open file.
        if (number_of(entry->d_name) < 0 || fstatat(dirfd(listing), entry->d_name, &info, 0) != 0) continue;
        holds = std::any_of(files.begin(), files.end(), [&](const FileId& file) {
            return file.device == info.st_dev && file.inode == info.st_ino;
        });
        if (holds) break;
    }
    closedir(listing);
    return holds;
}

bool process_carries(pid_t pid, const std::string& entry)
{
    if (entry.empty()) return false;
    const std::string path = "/proc/" + std::to_string(pid) + "/environ";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string environment;
    char buffer[4096];
    // Read piece by piece until read returns 0 or fails.
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        environment.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    for (std::size_t at = 0; at < environment.size();) {
        // Entries end in a zero byte; min covers a last one without it. In "A=1\0B=2\0" they span
        // 0 to 3 and 4 to 7, and only a whole entry matches: "A=1" does not match "A=12".
        const std::size_t end = std::min(environment.find('\0', at), environment.size());
        if (environment.compare(at, end - at, entry) == 0) return true;
        at = end + 1;
    }
    return false;
}
