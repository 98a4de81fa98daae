/*
 * Marks a tree with a LockFileEx lock that lasts as long as the handle kept in TreeLock. Taking
 * creates the file if needed and asks for an exclusive lock; probing opens an existing file, asks
 * for a shared lock and closes again. Both refuse folders and links before they try to lock.
 */
#include "platform/tree_lock.hpp"
#include "platform/tree_lock_win32.hpp"

#include "platform/utf16_win32.hpp"

namespace {

constexpr int take_attempts = 3; // another setup's probe holds a shared lock for a moment
constexpr DWORD take_retry_pause_ms = 5;

// Only a plain file on a disk; a link is not followed.
HANDLE open_lock_file(const std::string& path, DWORD disposition, uint32_t* error)
{
    // Sharing everything lets a second setup open the file while it is locked, so the lock decides
    // and not a sharing violation. Opening the reparse point itself lets the attribute check below
    // see a link.
    const HANDLE file = CreateFileW(to_utf16(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (error != nullptr) *error = GetLastError();
        return file;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        if (error != nullptr) *error = ERROR_INVALID_PARAMETER;
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// The range starts at offset 0 and has the greatest length, so it covers even an empty file.
// Without LOCKFILE_EXCLUSIVE_LOCK in flags the lock is shared.
bool lock_whole(HANDLE file, DWORD flags)
{
    OVERLAPPED at{};
    return LockFileEx(file, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at) != 0;
}

} // namespace

TreeLock* take_tree_lock(const std::string& path, TreeLockTake* outcome, uint32_t* error)
{
    *outcome = TreeLockTake::Unusable;
    const HANDLE file = open_lock_file(path, OPEN_ALWAYS, error);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    for (int attempt = 0; attempt < take_attempts; ++attempt) {
        if (lock_whole(file, LOCKFILE_EXCLUSIVE_LOCK)) {
            *outcome = TreeLockTake::Taken;
            return new TreeLock{file, path};
        }
        const DWORD failure = GetLastError();
        // These two codes count as another holder and are retried; anything else ends the attempts
        // at once and is reported.
        if (failure != ERROR_LOCK_VIOLATION && failure != ERROR_IO_PENDING) {
            if (error != nullptr) *error = failure;
            break;
        }
        *outcome = TreeLockTake::Held;
        Sleep(take_retry_pause_ms);
    }
    CloseHandle(file);
    return nullptr;
}

void release_tree_lock(TreeLock* lock)
{
    if (lock == nullptr) return;
    if (lock->file != INVALID_HANDLE_VALUE) CloseHandle(lock->file); // closing releases the lock
    delete lock;
}

bool tree_lock_held(const std::string& path)
{
    const HANDLE file = open_lock_file(path, OPEN_EXISTING, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // The error is read before CloseHandle can replace it. A failure other than a lock violation
    // counts as not held.
    const bool held = !lock_whole(file, 0) && GetLastError() == ERROR_LOCK_VIOLATION;
    CloseHandle(file); // releases our shared lock, if we got it
    return held;
}
