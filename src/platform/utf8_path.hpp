#pragma once
// Paths travel through the program as UTF-8 text; std::filesystem needs them as char8_t so that Windows converts
// them to UTF-16 instead of reading them in the ANSI code page. These are the only places where a path changes form,
// and the one helper for each question asked of a path.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

inline std::filesystem::path path_from_utf8(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_from_path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The folder that holds path: "" for a bare name; for a path ending in a separator, the path without it.
std::string parent_folder(std::string_view path);

// The folder a path names, also when written with a separator at its end ("games/" names "games").
std::string folder_named(std::string_view path);

// The last part of path: a file's or a folder's own name.
std::string file_name_of(std::string_view path);

// folder joined with a relative path, forward slashes in the relative part turned into the system's separator.
std::string join_path(std::string_view folder, std::string_view relative);

// The path with the system's separators, as a user of this system would write it.
std::string native_separators(std::string_view path);

// A regular file is at path (links followed). Folders, devices, FIFOs, sockets, dangling links and link loops are not.
bool is_regular_file_at(std::string_view path);
// The size of the regular file at path (links followed); nullopt for anything else or nothing.
std::optional<uint64_t> regular_file_size(std::string_view path);

// A folder is at path (links followed).
bool is_folder_at(std::string_view path);
