/*
 * Writes a desktop entry into the user's Desktop folder and marks it executable. The text values
 * pass through entry_string; the program path goes through exec_argument first, because a reader
 * undoes the string escapes before it interprets the quoting of Exec.
 */
#include "platform/desktop_link.hpp"

#include <sys/stat.h>

#include <cstdio>

#include "platform/known_folders.hpp"

namespace {

// A string value of a desktop entry: backslash and control characters escaped.
std::string entry_string(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// One Exec argument: always quoted, with the characters that quoting reserves escaped and % doubled.
std::string exec_argument(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        // With entry_string applied afterwards, a$b becomes "a\$b" here and "a\\$b" in the file.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        // A single % would start a field code in Exec, so 100% is written as 100%%.
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

std::string desktop_link_path(const DesktopLink& link)
{
    return known_folder_path(KnownFolder::Desktop) + "/" + link.name + ".desktop";
}

bool create_desktop_link(const DesktopLink& link)
{
    const std::string desktop = known_folder_path(KnownFolder::Desktop);
    // Without this check the path would start at the root, as in /name.desktop.
    if (desktop.empty()) return false;
    const std::string text = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=" + entry_string(link.name) + "\n"
                             "Comment=" + entry_string(link.description) + "\n"
                             "Exec=" + entry_string(exec_argument(link.target)) + "\n"
                             "Path=" + entry_string(link.working_folder) + "\n"
                             "Terminal=false\n";
    const std::string path = desktop_link_path(link);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing flushes buffered bytes, so a full disk may show only here; the file is closed even
    // when the write failed.
    const bool closed = std::fclose(file) == 0;
    // Desktops start only launchers that are marked executable.
    return written && closed && chmod(path.c_str(), 0755) == 0;
}
