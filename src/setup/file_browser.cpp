#include "setup/file_browser.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/known_folders.hpp"
#include "platform/utf8_path.hpp"
#include "setup/packages.hpp"
#include "setup/setup_state.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* game_files_folder = "Game Files";
constexpr const char* removable_media_root = "/run/media"; // where desktops mount removable media, per user

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool ends_with(const std::string& text, const char* suffix)
{
    const std::string tail(suffix);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool is_folder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// Subfolders of folder, sorted, at most limit of them.
std::vector<fs::path> subfolders(const fs::path& folder, std::size_t limit)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end && found.size() < limit;
         it.increment(error)) {
        if (is_folder(it->path())) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

bool browser_offers_file(PickerKind kind, const std::string& name)
{
    switch (kind) {
    case PickerKind::BaseGamePicker:
    case PickerKind::UpdatePicker: return is_package_name(name);
    case PickerKind::KeysPicker: {
        const std::string lowered = lower(name);
        return ends_with(lowered, ".keys") || ends_with(lowered, ".txt");
    }
    default: return false; // the folder pickers choose folders
    }
}

std::vector<BrowserEntry> list_browser_folder(const std::string& folder, PickerKind kind, std::string& problem,
                                              bool& more)
{
    problem.clear();
    more = false;
    std::vector<BrowserEntry> entries;
    std::error_code error;
    fs::directory_iterator it(path_from_utf8(folder), error);
    if (error) {
        problem = "This folder cannot be read.";
        return entries;
    }
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (entries.size() == browser_entry_limit) {
            more = true;
            break;
        }
        const fs::path& path = it->path();
        std::string name = utf8_from_path(path.filename());
        if (name.empty() || name.front() == '.') continue; // hidden, as file managers do
        std::error_code kind_error;
        if (it->is_directory(kind_error)) {
            entries.push_back({std::move(name), utf8_from_path(path), true});
        } else if (it->is_regular_file(kind_error) && browser_offers_file(kind, name)) {
            entries.push_back({std::move(name), utf8_from_path(path), false});
        }
    }
    if (error && entries.empty()) problem = "This folder cannot be read.";
    std::sort(entries.begin(), entries.end(), [](const BrowserEntry& a, const BrowserEntry& b) {
        if (a.folder != b.folder) return a.folder;
        const std::string la = lower(a.name);
        const std::string lb = lower(b.name);
        return la != lb ? la < lb : a.name < b.name;
    });
    return entries;
}

std::vector<BrowserPlace> browser_places(const std::string& setup_folder, const std::string& home,
                                         const std::string& downloads, const std::string& media_root)
{
    std::vector<BrowserPlace> places;
    if (!setup_folder.empty()) {
        places.push_back({"Setup folder", setup_folder});
        const fs::path game_files = path_from_utf8(setup_folder) / game_files_folder;
        if (is_folder(game_files)) places.push_back({game_files_folder, utf8_from_path(game_files)});
    }
    if (!home.empty()) places.push_back({"Home", home});
    if (!downloads.empty()) places.push_back({"Downloads", downloads});
    if (!media_root.empty()) {
        std::size_t media = 0; // <media_root>/<user>/<medium>
        for (const fs::path& user : subfolders(path_from_utf8(media_root), browser_media_limit)) {
            for (const fs::path& medium : subfolders(user, browser_media_limit)) {
                if (media++ == browser_media_limit) return places;
                places.push_back({utf8_from_path(medium.filename()), utf8_from_path(medium)});
            }
        }
    }
    return places;
}

void browse_to(FileBrowser& browser, const std::string& folder)
{
    browser.folder = folder;
    browser.entries = list_browser_folder(folder, browser.kind, browser.problem, browser.more);
    browser.focus_first = true;
}

bool browse_up(FileBrowser& browser)
{
    const fs::path current = path_from_utf8(browser.folder);
    const fs::path parent = current.parent_path();
    if (parent.empty() || parent == current) return false;
    browse_to(browser, utf8_from_path(parent));
    return true;
}

void open_file_browser(SetupState& state, PickerKind kind, const std::string& start_folder)
{
    FileBrowser& browser = state.browser;
    browser = FileBrowser{};
    browser.open = true;
    browser.kind = kind;
    const std::string home = known_folder_path(KnownFolder::Profile);
    browser.places = browser_places(state.setup_folder, home, known_folder_path(KnownFolder::Downloads),
                                    removable_media_root);
    browse_to(browser, is_folder(path_from_utf8(start_folder)) || home.empty() ? start_folder : home);
}

void finish_file_browser(SetupState& state, const std::string* chosen)
{
    state.browser = FileBrowser{};
    const char* paths[] = {chosen != nullptr ? chosen->c_str() : nullptr, nullptr};
    on_picker_done(&state.picker, paths, 0); // a list with no path is a cancel
}
