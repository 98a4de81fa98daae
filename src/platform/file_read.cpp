// What both systems share of a read: the first bytes whole, and the SDL stream over an open file.
#include "platform/file_read.hpp"

#include <SDL3/SDL_iostream.h>

#include <algorithm>

std::string read_file_start(OpenedFile* file, std::size_t max_bytes)
{
    // The size caps the buffer, so a large max_bytes costs no more than the file: 4096 asked of a
    // 100-byte file allocates 100.
    const std::size_t wanted = static_cast<std::size_t>(std::min<uint64_t>(max_bytes, read_file_size(file)));
    std::string bytes(wanted, '\0');
    std::size_t got = 0;
    while (got < wanted) {
        const int64_t read = read_from_file(file, bytes.data() + got, wanted - got);
        // An end that comes early (the file shrank) or a fault stops the loop without a word; the
        // resize below cuts off the zeros not filled.
        if (read <= 0) break;
        got += static_cast<std::size_t>(read);
    }
    bytes.resize(got);
    return bytes;
}

namespace {

Sint64 SDLCALL stream_size(void* file)
{
    return static_cast<Sint64>(read_file_size(static_cast<OpenedFile*>(file)));
}

Sint64 SDLCALL stream_seek(void* data, Sint64 offset, SDL_IOWhence whence)
{
    auto* file = static_cast<OpenedFile*>(data);
    Sint64 base = 0;
    // SDL_IO_SEEK_SET keeps base 0. From the end, offset is normally negative: size 100 and offset
    // -10 give place 90.
    if (whence == SDL_IO_SEEK_END) base = static_cast<Sint64>(read_file_size(file));
    if (whence == SDL_IO_SEEK_CUR) base = place_in_file(file);
    if (base < 0) return SDL_SetError("the place in the file is unknown"), -1;
    const Sint64 to = base + offset;
    if (to < 0 || !seek_in_file(file, static_cast<uint64_t>(to))) return SDL_SetError("seek failed"), -1;
    return to;
}

size_t SDLCALL stream_read(void* file, void* out, size_t size, SDL_IOStatus* status)
{
    const int64_t got = read_from_file(static_cast<OpenedFile*>(file), out, size);
    if (got < 0) {
        *status = SDL_IO_STATUS_ERROR;
        return 0;
    }
    // A short read is no end yet; only 0 bytes for a request above 0 is, so a read of size 0
    // leaves the status alone.
    if (got == 0 && size > 0) *status = SDL_IO_STATUS_EOF;
    return static_cast<size_t>(got);
}

size_t SDLCALL stream_write(void*, const void*, size_t, SDL_IOStatus* status)
{
    *status = SDL_IO_STATUS_READONLY;
    return 0;
}

bool SDLCALL stream_close(void* file)
{
    close_read_file(static_cast<OpenedFile*>(file));
    return true;
}

} // namespace

SDL_IOStream* stream_of_file(OpenedFile* file)
{
    if (file == nullptr) return nullptr;
    SDL_IOStreamInterface calls;
    // Sets the version SDL_OpenIO checks and clears the calls not assigned below. SDL copies the
    // struct, so a local one will do.
    SDL_INIT_INTERFACE(&calls);
    calls.size = stream_size;
    calls.seek = stream_seek;
    calls.read = stream_read;
    calls.write = stream_write;
    calls.close = stream_close;
    SDL_IOStream* stream = SDL_OpenIO(&calls, file);
    if (stream == nullptr) close_read_file(file);
    return stream;
}

SDL_IOStream* open_read_stream(const std::string& path, ReadOpen& result)
{
    OpenedFile* file = open_file_to_read(path, result);
    if (file == nullptr) return nullptr;
    SDL_IOStream* stream = stream_of_file(file);
    // The open succeeded and left result without a fault, so the failure of the stream has to be
    // put there.
    if (stream == nullptr) result = {ReadFault::Unreadable, SDL_GetError()};
    return stream;
}
