/*
 * Writes the bytes to a new file under a temporary name and then renames it over the target, so a
 * reader of the target finds the old content or the new, not a half-written mix. Once the
 * temporary file exists, each path that gives up removes it again. The stop flag is looked at
 * once, after the write and before the rename; a later request no longer holds the replacement
 * back.
 */
#include "platform/file_replace.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

ReplaceResult failed(int error)
{
    return {ReplaceFault::System, std::strerror(error)};
}

bool write_all(int fd, std::string_view bytes)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(fd, data, left);
        // A signal came before any byte was taken, so the same range is tried again.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

ReplaceResult replace_through_temporary(const std::string& target, std::string_view bytes,
                                        const std::atomic<bool>* stop)
{
    // O_EXCL with O_CREAT: a name that is taken, by anything or a link to anything, is never opened.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < temporary_names_tried && fd < 0; ++attempt) {
        temporary = temporary_name(target, attempt);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a taken name is worth another attempt; a missing folder or a refused permission
        // would fail the same way under the next name.
        if (fd < 0 && errno != EEXIST) return failed(errno);
    }
    if (fd < 0) return failed(EEXIST);

    const bool written = write_all(fd, bytes);
    const bool closed = close(fd) == 0; // a full disk may only show here (network file systems)
    if (!written || !closed) {
        unlink(temporary.c_str());
        return {ReplaceFault::DiskFull, {}};
    }
    if (stop != nullptr && stop->load()) {
        unlink(temporary.c_str());
        return {ReplaceFault::Stopped, {}};
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        // Kept before unlink, which may set errno itself.
        const int rename_error = errno;
        unlink(temporary.c_str());
        return failed(rename_error);
    }
    return {};
}
