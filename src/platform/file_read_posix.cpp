// POSIX opens without waiting (O_NONBLOCK: a FIFO opens at once instead of waiting for a writer), judges the open
// descriptor with fstat, and only then reads as usual (blocking again, which a regular file never does for long).
#include "platform/file_read_posix.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

struct OpenedFile {
    int fd = -1;
    uint64_t size = 0; // when opened
};

namespace {

ReadFault fault_of_mode(mode_t mode)
{
    if (S_ISDIR(mode)) return ReadFault::Folder;
    return S_ISREG(mode) ? ReadFault::None : ReadFault::NotAFile;
}

// An open that failed: what stood there, as far as the error tells. A socket does not open at all (ENXIO).
ReadOpen failed_open(const std::string& path, int error)
{
    if (error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG) return {ReadFault::Missing, {}};
    if (error == ENXIO || error == ENODEV || error == EOPNOTSUPP) return {ReadFault::NotAFile, {}};
    // Refused: a folder or a FIFO the user may not read is still a folder or no file; stat never opens anything.
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && fault_of_mode(info.st_mode) != ReadFault::None)
        return {fault_of_mode(info.st_mode), {}};
    return {ReadFault::Unreadable, std::strerror(error)};
}

} // namespace

OpenedFile* open_file_to_read(const std::string& path, ReadOpen& result)
{
    if (path.empty()) {
        result = {ReadFault::Missing, {}};
        return nullptr;
    }
    int fd = -1;
    do fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        result = failed_open(path, errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        result = {ReadFault::Unreadable, std::strerror(errno)};
        close(fd);
        return nullptr;
    }
    if (const ReadFault fault = fault_of_mode(info.st_mode); fault != ReadFault::None) {
        result = {fault, {}};
        close(fd);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    result = {};
    return new OpenedFile{fd, static_cast<uint64_t>(info.st_size)};
}

uint64_t read_file_size(const OpenedFile* file)
{
    struct stat info {};
    if (fstat(file->fd, &info) == 0) return static_cast<uint64_t>(info.st_size);
    return file->size;
}

int64_t read_from_file(OpenedFile* file, void* out, std::size_t size)
{
    ssize_t got = -1;
    do got = read(file->fd, out, size);
    while (got < 0 && errno == EINTR);
    return got;
}

bool seek_in_file(OpenedFile* file, uint64_t offset)
{
    return lseek(file->fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

int64_t place_in_file(const OpenedFile* file)
{
    return lseek(file->fd, 0, SEEK_CUR);
}

void close_read_file(OpenedFile* file)
{
    if (file == nullptr) return;
    close(file->fd);
    delete file;
}

int descriptor_of(const OpenedFile* file)
{
    return file->fd;
}
