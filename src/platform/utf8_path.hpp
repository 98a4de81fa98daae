#pragma once
// Paths travel through the program as UTF-8 text; std::filesystem needs them as char8_t so that Windows converts
// them to UTF-16 instead of reading them in the ANSI code page.

#include <filesystem>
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
