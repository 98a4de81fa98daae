#pragma once
// The in-app file browser: where the native dialogs cannot be used (full screen under gamescope, with a gamepad), each
// picker button opens this instead, inside the main card. Its result goes to the picker mailbox exactly as a native
// dialog's does (finish_browser_pick), so it is applied the same way.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "setup/pickers/picker_kinds.hpp"

inline constexpr std::size_t browser_entry_limit = 5000; // a folder with more shows the first ones, sorted
inline constexpr std::size_t browser_media_limit = 16;

struct BrowserEntry {
    std::string name;
    std::string path; // UTF-8
    bool folder = false;

    bool operator==(const BrowserEntry&) const = default;
};

struct BrowserPlace {
    std::string label;
    std::string path;

    bool operator==(const BrowserPlace&) const = default;
};

struct FileBrowser {
    bool open = false;
    PickerKind kind = PickerKind::NoPicker;
    std::string folder;                 // shown now
    std::vector<BrowserEntry> entries;  // folders first, then the files the picker takes
    std::vector<BrowserPlace> places;   // quick places, fixed while it is open
    std::string problem;                // why the folder shows nothing, when it cannot be read
    bool more = false;                  // the folder had more than browser_entry_limit entries
    bool focus_first = false;           // the next frame puts the keyboard and gamepad focus on the first entry
};

// The folder's subfolders and offered files (links followed; a split package is offered as a file), each group sorted
// by name without regard to case.
// Nothing that goes wrong escapes: problem says what, and the list is what could be read.
std::vector<BrowserEntry> list_browser_folder(const std::string& folder, PickerKind kind, std::string& problem,
                                              bool& more);

// The quick places: the setup folder, its "Game Files" when it exists, home, Downloads, then every medium mounted
// under media_root/<user>/ (as desktops mount removable media under /run/media). Empty paths are left out.
std::vector<BrowserPlace> browser_places(const std::string& setup_folder, const std::string& home,
                                         const std::string& downloads, const std::string& media_root);

// Opens the browser for a picker of this kind at start_folder (or home when that cannot be read), with the quick places
// of this setup folder.
void open_file_browser(FileBrowser& browser, PickerKind kind, const std::string& start_folder,
                       const std::string& setup_folder);
void browse_to(FileBrowser& browser, const std::string& folder);
// To the parent folder; false at the top, where there is none.
bool browse_up(FileBrowser& browser);

// What the user did with the browser in a frame: nothing yet, chose a path, or cancelled.
struct BrowserOutcome {
    bool finished = false;
    std::optional<std::string> chosen; // with finished: the path, or nothing for a cancel
};

// Draws the browser in the main card's content region and moves it through folders; the outcome says when it is done.
BrowserOutcome draw_file_browser(FileBrowser& browser, float scale);
