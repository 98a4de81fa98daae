#include "setup/game_files/file_names.hpp"

std::string ascii_lowercase(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

bool has_extension(std::string_view name, std::string_view extension)
{
    if (name.size() <= extension.size() + 1) return false;
    const std::string tail = ascii_lowercase(name.substr(name.size() - extension.size() - 1));
    return tail.front() == '.' && std::string_view(tail).substr(1) == extension;
}

bool is_package_name(std::string_view name)
{
    return has_extension(name, package_extension);
}

bool is_keys_file_name(std::string_view name)
{
    for (const std::string_view extension : keys_file_extensions)
        if (has_extension(name, extension)) return true;
    return false;
}

const char* keys_file_pattern()
{
    static const std::string pattern = [] {
        std::string joined;
        for (const std::string_view extension : keys_file_extensions) {
            if (!joined.empty()) joined += ';';
            joined += extension;
        }
        return joined;
    }();
    return pattern.c_str();
}

