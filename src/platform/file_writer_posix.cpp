/*
 * Keeps a descriptor in a heap record that belongs to the caller from opening until closing.
 * Writing repeats until the system has taken every byte or fails, and errors travel as plain errno
 * values, which the disk-full test compares directly.
 */
#include "platform/file_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

struct FileWriter {
    int fd = -1;
};

FileWriter* open_file_writer(const std::string& path, uint32_t* error)
{
    const int fd = path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // An empty path never reaches open, so errno would be left over from something else; ENOENT is
    // given instead.
    if (fd < 0 && error != nullptr) *error = static_cast<uint32_t>(path.empty() ? ENOENT : errno);
    return fd >= 0 ? new FileWriter{fd} : nullptr;
}

bool write_file_writer(FileWriter* file, const char* data, std::size_t size, uint32_t* error)
{
    if (file == nullptr) return false;
    while (size > 0) {
        const ssize_t written = write(file->fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write that takes nothing sets no errno, so it is reported as a full disk.
            if (error != nullptr) *error = static_cast<uint32_t>(written < 0 ? errno : ENOSPC);
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void close_file_writer(FileWriter* file)
{
    if (file == nullptr) return;
    close(file->fd);
    delete file;
}

bool is_disk_full(uint32_t error)
{
    return error == ENOSPC || error == EDQUOT;
}

uint32_t disk_full_error()
{
    return ENOSPC;
}
