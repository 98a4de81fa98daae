/*
 * Finds the user's folders from the environment, the user database and the XDG settings file. The
 * home folder is worked out first on each call, because the other answers fall back on it; without
 * one those fallbacks are empty text. Nothing is cached, and no folder is checked for existence.
 */
#include "platform/known_folders.hpp"
#include "platform/environment.hpp"
#include "platform/file_read.hpp"

#include <pwd.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::string environment_or_empty(const char* name)
{
    return environment_variable(name).value_or("");
}

// $HOME wins when set and not empty; otherwise the user database is asked. The entry's strings lie
// in buffer, so pw_dir is copied into home before buffer goes.
std::string home_folder()
{
    std::string home = environment_or_empty("HOME");
    if (!home.empty()) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        home = found->pw_dir;
    return home;
}

// $XDG_... when it is an absolute path, else home + fallback.
std::string xdg_base(const char* variable, const std::string& home, const char* fallback)
{
    const std::string value = environment_or_empty(variable);
    if (!value.empty() && value.front() == '/') return value;
    return home.empty() ? std::string() : home + "/" + fallback;
}

// One entry of user-dirs.dirs (the file xdg-user-dir reads): NAME="$HOME/Folder" or NAME="/absolute/path".
std::string user_dir(const char* name, const std::string& home, const char* fallback)
{
    const std::string config = xdg_base("XDG_CONFIG_HOME", home, ".config");
    // Judged as it opens, and bounded: a FIFO or a huge file there must not hold up the window.
    constexpr std::size_t dirs_read_limit = 64u << 10;
    ReadOpen opened;
    OpenedFile* dirs = open_file_to_read(config + "/user-dirs.dirs", opened);
    std::istringstream file(dirs != nullptr ? read_file_start(dirs, dirs_read_limit) : std::string());
    close_read_file(dirs);
    const std::string prefix = std::string(name) + "=\"";
    std::string line;
    std::string found;
    // Read to the end without stopping at a match, so the last valid line for a name wins.
    while (std::getline(file, line)) {
        // The prefix itself ends in a quote, so a line of just NAME=" would pass the last test;
        // the size test keeps the length below from wrapping under zero.
        if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        else if (value.empty() || value.front() != '/')
            continue;
        found = value;
    }
    if (!found.empty()) return found;
    return home.empty() ? std::string() : home + "/" + fallback;
}

} // namespace

std::string known_folder_path(KnownFolder folder)
{
    const std::string home = home_folder();
    switch (folder) {
    case KnownFolder::LocalAppData: return xdg_base("XDG_DATA_HOME", home, ".local/share");
    case KnownFolder::Profile: return home;
    case KnownFolder::Downloads: return user_dir("XDG_DOWNLOAD_DIR", home, "Downloads");
    case KnownFolder::Desktop: return user_dir("XDG_DESKTOP_DIR", home, "Desktop");
    case KnownFolder::System:
    case KnownFolder::Temp:
    case KnownFolder::OneDrive: return {};
    }
    return {};
}
