#include "setup/game_files/package_source.hpp"

#include <SDL3/SDL_iostream.h>

#include <algorithm>

#include "platform/file_read.hpp"
#include "platform/utf8_path.hpp"
#include "setup/game_files/split_parts.hpp"

std::optional<PackageSource> package_source_of(const std::string& path)
{
    if (const std::optional<uint64_t> size = regular_file_size(path)) return PackageSource{{path}, {*size}, *size};
    std::optional<SplitParts> parts = split_parts_of(path);
    if (!parts) return std::nullopt;
    return PackageSource{std::move(parts->paths), std::move(parts->sizes), parts->total_size, true, parts->missing};
}

PackageReader::~PackageReader()
{
    if (file != nullptr) SDL_CloseIO(file);
}

namespace {

// The part's file, open; null when it is no regular file (judged by what opened: nothing that could block is read) or
// does not open.
SDL_IOStream* part_file(PackageReader& reader, std::size_t part)
{
    if (reader.file != nullptr && reader.open_part == part) return reader.file;
    if (reader.file != nullptr) SDL_CloseIO(reader.file);
    reader.file = nullptr;
    ReadOpen opened;
    reader.file = open_read_stream(reader.source.paths[part], opened);
    reader.open_part = part;
    return reader.file;
}

} // namespace

std::size_t read_source_at(PackageReader& reader, uint64_t offset, unsigned char* out, std::size_t size)
{
    const PackageSource& source = reader.source;
    std::size_t got = 0;
    uint64_t part_start = 0;
    for (std::size_t i = 0; i < source.paths.size() && got < size; part_start += source.sizes[i], ++i) {
        const uint64_t at = offset + got;
        if (at >= part_start + source.sizes[i]) continue;
        SDL_IOStream* file = part_file(reader, i);
        if (file == nullptr) break;
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<uint64_t>(size - got, part_start + source.sizes[i] - at));
        std::size_t read_here = 0;
        if (SDL_SeekIO(file, static_cast<Sint64>(at - part_start), SDL_IO_SEEK_SET) >= 0) {
            while (read_here < wanted) {
                const std::size_t read = SDL_ReadIO(file, out + got + read_here, wanted - read_here);
                if (read == 0) break;
                read_here += read;
            }
        }
        got += read_here;
        if (read_here < wanted) break; // a part shorter than it was: what follows is not where it should be
    }
    return got;
}
