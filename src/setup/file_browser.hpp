#pragma once
// The in-app file browser: where the native dialogs cannot be used (full screen under gamescope, with a gamepad), each
// picker button opens this instead, inside the main card. It hands its result to the picker mailbox exactly as a
// native dialog does, so take_picker_result applies it the same way.

#include <cstddef>
#include <string>
#include <vector>

#include "setup/pickers.hpp"

struct SetupState;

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

// Whether a file of this name is offered for this picker: .nsp packages, or keys files (.keys, .txt), any case.
bool browser_offers_file(PickerKind kind, const std::string& name);

// The folder's subfolders and offered files (links followed), each group sorted by name without regard to case.
// Nothing that goes wrong escapes: problem says what, and the list is what could be read.
std::vector<BrowserEntry> list_browser_folder(const std::string& folder, PickerKind kind, std::string& problem,
                                              bool& more);

// The quick places: the setup folder, its "Game Files" when it exists, home, Downloads, then every medium mounted
// under media_root/<user>/ (as desktops mount removable media under /run/media). Empty paths are left out.
std::vector<BrowserPlace> browser_places(const std::string& setup_folder, const std::string& home,
                                         const std::string& downloads, const std::string& media_root);

// Opens the browser for a picker already begun in the mailbox, at start_folder (or home when that cannot be read).
void open_file_browser(SetupState& state, PickerKind kind, const std::string& start_folder);
void browse_to(FileBrowser& browser, const std::string& folder);
// To the parent folder; false at the top, where there is none.
bool browse_up(FileBrowser& browser);

// Closes the browser and hands the mailbox its result: the chosen path, or a cancel when chosen is null.
void finish_file_browser(SetupState& state, const std::string* chosen);

// Draws the browser in the main card's content region and acts on the user's choice.
void draw_file_browser(SetupState& state, float scale);
