/*
 * Marks a tree with flock on an open lock file, so what counts is the lock and not whether the
 * file exists. Taking creates the file if needed and tries for an exclusive lock; probing opens
 * the file separately and tries for a shared one. The file stays on disk after release.
 */
#include "platform/tree_lock.hpp"
#include "platform/tree_lock_posix.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

constexpr int take_attempts = 3; // another setup's probe holds a shared lock for a moment
constexpr auto take_retry_pause = std::chrono::milliseconds(5);

// No blocking open (a FIFO planted there), no link followed, only a regular file.
int open_lock_file(const std::string& path, int flags, uint32_t* error)
{
    // O_CLOEXEC closes this descriptor at an exec, so a program started from here holds the lock
    // only if the descriptor is passed on deliberately.
    const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        if (error != nullptr) *error = static_cast<uint32_t>(errno);
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (error != nullptr) *error = EINVAL;
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

TreeLock* take_tree_lock(const std::string& path, TreeLockTake* outcome, uint32_t* error)
{
    *outcome = TreeLockTake::Unusable;
    const int fd = open_lock_file(path, O_RDWR | O_CREAT, error);
    if (fd < 0) return nullptr;
    for (int attempt = 0; attempt < take_attempts; ++attempt) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            *outcome = TreeLockTake::Taken;
            return new TreeLock{fd, path};
        }
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        *outcome = TreeLockTake::Held;
        // Three refused tries cost about 15 ms, as the last one pauses too.
        std::this_thread::sleep_for(take_retry_pause);
    }
    if (*outcome != TreeLockTake::Held && error != nullptr) *error = static_cast<uint32_t>(errno);
    close(fd);
    return nullptr;
}

void release_tree_lock(TreeLock* lock)
{
    if (lock == nullptr) return;
    // Closed without LOCK_UN: an explicit unlock would drop the lock for every copy of the
    // descriptor, the tree's included.
    if (lock->fd >= 0) close(lock->fd);
    delete lock;
}

bool tree_lock_held(const std::string& path)
{
    const int fd = open_lock_file(path, O_RDONLY, nullptr);
    if (fd < 0) return false;
    // Shared: two setups looking at once do not see each other.
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}
