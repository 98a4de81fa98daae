/*
 * Reads folders from disk for the in-app browser and keeps its state. open_file_browser resets
 * that state, gathers the quick places and enters the first folder; from then on each move goes
 * through browse_to, which replaces the folder, its entries and its messages together. What gets
 * listed depends on the picker's kind, so the kind has to be set before a folder is entered. The
 * directory walks use the error_code calls, so an unreadable folder ends as a message or a shorter
 * list, not as an exception.
 */
#include "setup/pickers/file_browser.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/known_folders.hpp"
#include "platform/utf8_path.hpp"
#include "text/texts.hpp"
#include "setup/game_files/file_names.hpp"
#include "setup/game_files/split_parts.hpp"
#include "setup/choices/places.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* removable_media_root = "/run/media"; // where desktops mount removable media, per user

// Subfolders of folder, sorted, at most limit of them.
std::vector<fs::path> subfolders(const fs::path& folder, std::size_t limit)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end && found.size() < limit;
         it.increment(error)) {
        // A separate code for each entry: one that cannot be examined is skipped, while error
        // still tells only whether the walk itself failed.
        std::error_code kind_error;
        if (it->is_directory(kind_error)) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

std::vector<BrowserEntry> list_browser_folder(const std::string& folder, PickerKind kind, std::string& problem,
                                              bool& more)
{
    problem.clear();
    more = false;
    std::vector<BrowserEntry> entries;
    std::error_code error;
    fs::directory_iterator it(path_from_utf8(folder), error);
    if (error) {
        problem = tr(TextId::browser_unreadable);
        return entries;
    }
    // A failed increment turns the iterator into the end one, so the loop stops there and keeps
    // what was read so far.
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        // Tested before the next item is looked at: a folder holding just 5000 entries, all
        // offered, ends the loop with more still false.
        if (entries.size() == browser_entry_limit) {
            more = true;
            break;
        }
        const fs::path& path = it->path();
        std::string name = utf8_from_path(path.filename());
        if (name.empty() || name.front() == '.') continue; // hidden, as file managers do
        std::error_code kind_error;
        if (it->is_directory(kind_error)) {
            // A split package is chosen like the package it makes, not opened.
            const bool split = picker_spec(kind).takes == PickerTakes::Packages && split_parts_of(utf8_from_path(path));
            // With folder false a split package sorts among the files and a click chooses it; for
            // the folder pickers it stays a folder to enter.
            entries.push_back({std::move(name), utf8_from_path(path), !split});
        } else if (it->is_regular_file(kind_error) && picker_offers_file(kind, name)) {
            entries.push_back({std::move(name), utf8_from_path(path), false});
        }
    }
    if (error && entries.empty()) problem = tr(TextId::browser_unreadable);
    // Names equal but for case fall back to the exact comparison, which keeps the order fixed:
    // "b", "a", "A" becomes "A", "a", "b".
    std::sort(entries.begin(), entries.end(), [](const BrowserEntry& a, const BrowserEntry& b) {
        if (a.folder != b.folder) return a.folder;
        const std::string la = ascii_lowercase(a.name);
        const std::string lb = ascii_lowercase(b.name);
        return la != lb ? la < lb : a.name < b.name;
    });
    return entries;
}

std::vector<BrowserPlace> browser_places(const std::string& setup_folder, const std::string& home,
                                         const std::string& downloads, const std::string& media_root)
{
    std::vector<BrowserPlace> places;
    if (!setup_folder.empty()) {
        places.push_back({tr(TextId::place_setup_folder), setup_folder});
        const std::string game_files = join_path(setup_folder, game_files_folder_name);
        if (is_folder_at(game_files)) places.push_back({game_files_folder_name, game_files});
    }
    if (!home.empty()) places.push_back({tr(TextId::place_home), home});
    if (!downloads.empty()) places.push_back({tr(TextId::place_downloads), downloads});
    if (!media_root.empty()) {
        std::size_t media = 0; // <media_root>/<user>/<medium>
        for (const fs::path& user : subfolders(path_from_utf8(media_root), browser_media_limit)) {
            for (const fs::path& medium : subfolders(user, browser_media_limit)) {
                // Counted over all users together: the sixteenth medium is still added, a
                // seventeenth ends the list.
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
    // A folder that cannot be read is entered all the same, with problem set and no entries, so
    // the user can still go up from it.
    browser.entries = list_browser_folder(folder, browser.kind, browser.problem, browser.more);
    browser.focus_first = true;
}

bool browse_up(FileBrowser& browser)
{
    const std::string parent = parent_folder(browser.folder);
    if (parent.empty() || parent == browser.folder) return false;
    browse_to(browser, parent);
    return true;
}

void open_file_browser(FileBrowser& browser, PickerKind kind, const std::string& start_folder,
                       const std::string& setup_folder)
{
    browser = FileBrowser{};
    browser.open = true;
    browser.kind = kind;
    const std::string home = known_folder_path(KnownFolder::Profile);
    browser.places =
        browser_places(setup_folder, home, known_folder_path(KnownFolder::Downloads), removable_media_root);
    // Home is used only when start_folder is no folder and home is known; with neither,
    // start_folder is tried and its problem shown.
    browse_to(browser, is_folder_at(start_folder) || home.empty() ? start_folder : home);
}
