#include "setup/game_files/file_access.hpp"

#include <SDL3/SDL_filesystem.h>

#include <filesystem>
#include <system_error>

#include "platform/file_read.hpp"

PathFault path_fault_of(ReadFault fault)
{
    switch (fault) {
    case ReadFault::None: return PathFault::None;
    case ReadFault::Missing: return PathFault::Missing;
    case ReadFault::Folder: return PathFault::Folder;
    case ReadFault::NotAFile: return PathFault::NotAFile;
    case ReadFault::Unreadable: break;
    }
    return PathFault::Unreadable;
}

PathFault fault_at(const std::string& path)
{
    ReadOpen opened;
    close_read_file(open_file_to_read(path, opened));
    return path_fault_of(opened.fault);
}

namespace {

std::optional<int64_t> modified_time(const std::string& path)
{
    std::error_code error;
    const std::filesystem::file_time_type modified = std::filesystem::last_write_time(path_from_utf8(path), error);
    if (error) return std::nullopt;
    return static_cast<int64_t>(modified.time_since_epoch().count());
}

} // namespace

std::optional<FileStamp> stamp_of(const std::string& path)
{
    const std::optional<uint64_t> size = regular_file_size(path);
    if (!size) return std::nullopt;
    const std::optional<int64_t> modified = modified_time(path);
    if (!modified) return std::nullopt;
    return FileStamp{path, *size, *modified};
}

std::optional<FileStamp> folder_stamp_of(const std::string& path)
{
    if (!is_folder_at(path)) return std::nullopt;
    // FNV-1a over each entry's name, size and time: the same folder content gives the same stamp.
    uint64_t digest = 0xcbf29ce484222325ull;
    const auto fold = [&](const void* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            digest ^= static_cast<const unsigned char*>(data)[i];
            digest *= 0x100000001b3ull;
        }
    };
    uint64_t bytes = 0;
    std::error_code error;
    std::filesystem::directory_iterator entries(path_from_utf8(path), error);
    for (std::size_t seen = 0; !error && entries != std::filesystem::directory_iterator() && seen < folder_stamp_entries;
         entries.increment(error), ++seen) {
        const std::filesystem::path& entry = entries->path();
        const std::u8string name = entry.filename().u8string();
        fold(name.data(), name.size());
        std::error_code entry_error;
        const uint64_t size = entries->is_regular_file(entry_error) ? entries->file_size(entry_error) : 0;
        const int64_t modified = static_cast<int64_t>(entries->last_write_time(entry_error).time_since_epoch().count());
        fold(&size, sizeof size);
        fold(&modified, sizeof modified);
        bytes += size;
    }
    return FileStamp{path, bytes, static_cast<int64_t>(digest)};
}

bool anything_at(const std::string& path)
{
    return !path.empty() && SDL_GetPathInfo(path.c_str(), nullptr);
}

std::optional<std::string> read_file_head(const std::string& path, std::size_t max_bytes)
{
    ReadOpen opened;
    OpenedFile* file = open_file_to_read(path, opened);
    if (file == nullptr) return std::nullopt;
    std::string bytes = read_file_start(file, max_bytes);
    close_read_file(file);
    return bytes;
}
