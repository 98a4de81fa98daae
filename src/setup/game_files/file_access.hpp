#pragma once
// Reading the user's files safely: every open is judged by what it opened (platform/file_read), so a FIFO or a device
// named by a setting or a picked path, or put in a file's place, can never block a reader, and reads are bounded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/utf8_path.hpp" // is_regular_file_at

// What stands in the way of reading a chosen file.
enum class PathFault : int32_t { None = 0, Missing, Folder, NotAFile, Unreadable };

// None for a regular file that opens; otherwise why not: nothing there (a dangling link too), a folder, something
// that is no file (FIFO, socket, device), or a file that does not open (permissions).
PathFault fault_at(const std::string& path);
enum class ReadFault : int32_t;
PathFault path_fault_of(ReadFault fault);

// Anything at all is at path (links not followed), as the setup-folder and game checks ask.
bool anything_at(const std::string& path);

// A file or folder as it stands, as far as a change shows without reading it: a file whose stamp is the same has not
// been written since (as far as the file system tells).
struct FileStamp {
    std::string path;
    uint64_t size = 0;
    int64_t modified = 0; // the file system's time, in its own units

    bool operator==(const FileStamp&) const = default;
};

// Nullopt for anything but a regular file.
std::optional<FileStamp> stamp_of(const std::string& path);
// A folder's stamp, from its entries' names, sizes and times (its own time stays put on FAT-formatted cards when a
// file comes or goes): size is the entries' bytes, modified a digest of them. Nullopt for anything but a folder.
inline constexpr std::size_t folder_stamp_entries = 4096; // a folder with more is stamped by its first ones
std::optional<FileStamp> folder_stamp_of(const std::string& path);

// At most max_bytes from the start of the regular file at path; nullopt when none is there or it does not open.
std::optional<std::string> read_file_head(const std::string& path, std::size_t max_bytes);
