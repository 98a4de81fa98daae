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
    if (!folder.has_filename() && folder.has_relative_path()) return utf8_from_path(folder.parent_path());
    return std::string(path);
}

std::string file_name_of(std::string_view path)
{
    return utf8_from_path(path_from_utf8(path).filename());
}

std::string join_path(std::string_view folder, std::string_view relative)
{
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

bool is_folder_at(std::string_view path)
{
    if (path.empty()) return false;
    std::error_code error;
    return fs::is_directory(fs::status(path_from_utf8(path), error));
}
