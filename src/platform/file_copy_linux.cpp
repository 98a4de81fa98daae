// Linux copies in the kernel (copy_file_range: no bytes through this process, a reflink where the file system has
// them), falling back to read and write where it cannot; the name is taken with renameat2(RENAME_NOREPLACE).
#include "platform/file_copy.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/file_read_posix.hpp"
#include "platform/file_writer.hpp"

struct NewFile {
    int fd = -1;
};

struct CopySource {
    OpenedFile* file = nullptr;
    int fd = -1;             // file's
    uint64_t size = 0;     // when opened: copy_file_range ending before it reads as "not here", not as the end
    uint64_t copied = 0;
    bool read_write = false; // copy_file_range refused: through a buffer from here on
    std::vector<char> buffer;
};

namespace {

CopyResult failed(CopyFault fault, int error)
{
    if (fault == CopyFault::WriteFailed && is_disk_full(static_cast<uint32_t>(error))) fault = CopyFault::DiskFull;
    return {fault, std::strerror(error)};
}

bool write_all(int fd, const char* data, std::size_t size, CopyResult& result)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            result = failed(CopyFault::WriteFailed, written < 0 ? errno : ENOSPC);
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

int64_t copy_through_buffer(CopySource* source, NewFile* file, uint64_t max_bytes, CopyResult& result)
{
    source->buffer.resize(max_bytes);
    ssize_t got = -1;
    do got = read(source->fd, source->buffer.data(), max_bytes);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        result = failed(CopyFault::ReadFailed, errno);
        return -1;
    }
    if (!write_all(file->fd, source->buffer.data(), static_cast<std::size_t>(got), result)) return -1;
    return got;
}

} // namespace

NewFile* create_new_file(const std::string& path, CopyResult& result)
{
    // O_EXCL with O_CREAT: a taken name, by anything or a link to anything, is never opened.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        result = errno == EEXIST ? CopyResult{CopyFault::NameTaken, std::strerror(errno)}
                                 : failed(CopyFault::WriteFailed, errno);
        return nullptr;
    }
    result = {};
    return new NewFile{fd};
}

CopyResult close_new_file(NewFile* file)
{
    if (file == nullptr) return {};
    const bool closed = close(file->fd) == 0;
    const int error = errno;
    delete file;
    return closed ? CopyResult{} : failed(CopyFault::WriteFailed, error);
}

CopySource* copy_source_of(OpenedFile* file)
{
    posix_fadvise(descriptor_of(file), 0, 0, POSIX_FADV_SEQUENTIAL);
    return new CopySource{file, descriptor_of(file), read_file_size(file), 0, false, {}};
}

int64_t copy_chunk(CopySource* source, NewFile* file, uint64_t max_bytes, CopyResult& result)
{
    while (!source->read_write) {
        const ssize_t copied = copy_file_range(source->fd, nullptr, file->fd, nullptr, max_bytes, 0);
        if (copied < 0 && errno == EINTR) continue;
        if (copied < 0 && is_disk_full(static_cast<uint32_t>(errno))) {
            result = failed(CopyFault::DiskFull, errno);
            return -1;
        }
        // Any other refusal (another file system, one that cannot, an old kernel) copied nothing: read and write
        // from the same positions, which also tell a fault of the source from one of the new file. So does an end
        // before the size the source had (some file systems answer 0 for "cannot").
        if (copied < 0 || (copied == 0 && source->copied < source->size)) {
            source->read_write = true;
            break;
        }
        source->copied += static_cast<uint64_t>(copied);
        return copied;
    }
    const int64_t copied = copy_through_buffer(source, file, max_bytes, result);
    if (copied > 0) source->copied += static_cast<uint64_t>(copied);
    return copied;
}

void close_copy_source(CopySource* source)
{
    if (source == nullptr) return;
    close_read_file(source->file);
    delete source;
}

CopyResult rename_without_replacing(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno == EEXIST) return {CopyFault::NameTaken, std::strerror(errno)};
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return failed(CopyFault::WriteFailed, errno);
    // A file system without it (NFS, some FUSE ones): a second name, which link never gives over a taken one, then
    // the first name dropped.
    if (link(from.c_str(), to.c_str()) != 0)
        return errno == EEXIST ? CopyResult{CopyFault::NameTaken, std::strerror(errno)}
                               : failed(CopyFault::WriteFailed, errno);
    unlink(from.c_str());
    return {};
}
