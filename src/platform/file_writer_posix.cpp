#include "platform/file_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

struct FileWriter {
    int fd = -1;
};

namespace {

// Something put back at once each time it goes is given up on.
constexpr int replace_attempts = 4;

FileWriter* failed(uint32_t* error, int number)
{
    if (error != nullptr) *error = static_cast<uint32_t>(number);
    return nullptr;
}

// The plain file or device that lstat found, opened only if it still is that one: it may have been swapped for a link
// or a FIFO since. Null with swapped set when it was, or when it was a second name of a file (that name is then gone).
FileWriter* open_standing(const std::string& path, const struct stat& seen, bool& swapped, uint32_t* error)
{
    swapped = false;
    const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        swapped = errno == ELOOP || errno == ENXIO || errno == ENOENT; // a link, a FIFO with no reader, nothing
        return failed(error, errno);
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_dev != seen.st_dev || info.st_ino != seen.st_ino) {
        close(fd);
        swapped = true;
        return failed(error, EAGAIN);
    }
    if (S_ISREG(info.st_mode) && info.st_nlink > 1) { // a second name of another file: only this name goes
        close(fd);
        swapped = unlink(path.c_str()) == 0 || errno == ENOENT;
        return failed(error, swapped ? EAGAIN : errno);
    }
    if (S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0) {
        const int number = errno;
        close(fd);
        return failed(error, number);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK); // a device takes its writes as it always does
    return new FileWriter{fd};
}

} // namespace

FileWriter* create_file_writer(const std::string& path, bool* name_taken, uint32_t* error)
{
    if (name_taken != nullptr) *name_taken = false;
    if (path.empty()) return failed(error, ENOENT);
    // O_EXCL with O_CREAT: a taken name, by anything or a link to anything, is never opened.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (name_taken != nullptr) *name_taken = errno == EEXIST;
        return failed(error, errno);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return new FileWriter{fd};
}

FileWriter* open_file_writer(const std::string& path, uint32_t* error)
{
    for (int attempt = 0; attempt < replace_attempts; ++attempt) {
        bool taken = false;
        if (FileWriter* file = create_file_writer(path, &taken, error)) return file;
        if (!taken) return nullptr;
        struct stat seen {};
        if (lstat(path.c_str(), &seen) != 0) {
            if (errno == ENOENT) continue; // gone meanwhile
            return failed(error, errno);
        }
        if (S_ISDIR(seen.st_mode)) return failed(error, EISDIR);
        if (S_ISREG(seen.st_mode) || S_ISCHR(seen.st_mode) || S_ISBLK(seen.st_mode)) {
            bool swapped = false;
            if (FileWriter* file = open_standing(path, seen, swapped, error)) return file;
            if (!swapped) return nullptr;
            continue;
        }
        // A link, a FIFO or a socket: only its name goes, never what a link leads to.
        if (unlink(path.c_str()) != 0 && errno != ENOENT) return failed(error, errno);
    }
    return failed(error, EEXIST);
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

bool close_file_writer(FileWriter* file)
{
    if (file == nullptr) return true;
    const bool closed = close(file->fd) == 0;
    delete file;
    return closed;
}

bool is_disk_full(uint32_t error)
{
    return error == ENOSPC || error == EDQUOT;
}

uint32_t disk_full_error()
{
    return ENOSPC;
}
