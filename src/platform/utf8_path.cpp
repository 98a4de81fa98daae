/*
 * Works on UTF-8 paths by converting them to std::filesystem paths and back. The first five
 * functions only rearrange text and never touch the disk; the last three query it, with error
 * codes in place of exceptions, so a missing or unreadable path gives a plain negative answer.
 */
#include "platform/utf8_path.hpp"

#include <system_error>

namespace fs = std::filesystem;

std::string parent_folder(std::string_view path)
{
    return utf8_from_path(path_from_utf8(path).parent_path());
}

std::string folder_named(std::string_view path)
{
    const fs::path folder = path_from_utf8(path);
    // "games/" has no file name but a relative part, so its parent "games" is returned; "/" has
    // neither and stays as it is.
    if (!folder.has_filename() && folder.has_relative_path()) return utf8_from_path(folder.parent_path());
    return std::string(path);
}

std::string file_name_of(std::string_view path)
{
    return utf8_from_path(path_from_utf8(path).filename());
}

std::string join_path(std::string_view folder, std::string_view relative)
{
    // An absolute second path replaces the folder instead of being appended to it.
    return utf8_from_path((path_from_utf8(folder) / path_from_utf8(relative)).make_preferred());
}

std::string native_separators(std::string_view path)
{
    fs::path native = path_from_utf8(path);
    return utf8_from_path(native.make_preferred());
}

bool is_regular_file_at(std::string_view path)
{
    if (path.empty()) return false;
    std::error_code error;
    return fs::is_regular_file(fs::status(path_from_utf8(path), error));
}

std::optional<uint64_t> regular_file_size(std::string_view path)
{
    if (path.empty()) return std::nullopt;
    std::error_code error;
    const fs::path at = path_from_utf8(path);
    if (!fs::is_regular_file(fs::status(at, error))) return std::nullopt;
    // The file can vanish after the status check, so this call's error is checked as well.
    const uintmax_t size = fs::file_size(at, error);
    if (error) return std::nullopt;
    return static_cast<uint64_t>(size);
}

bool is_folder_at(std::string_view path)
{
    if (path.empty()) return false;
    std::error_code error;
    return fs::is_directory(fs::status(path_from_utf8(path), error));
}
