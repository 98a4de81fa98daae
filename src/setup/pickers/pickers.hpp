#pragma once
// Opening a picker: the native open dialog for its kind, or, where those cannot be used (full screen under gamescope,
// with a gamepad), the in-app browser inside the main card. Either hands its result to the mailbox.

#include <optional>
#include <string>

#include "setup/pickers/file_browser.hpp"
#include "setup/pickers/picker_mailbox.hpp"
#include "setup/choices/settings.hpp"

struct SDL_Window;

struct Pickers {
    PickerMailbox mailbox;       // results of the dialogs, handed over from their threads
    bool in_app_browser = false; // under gamescope (or when asked for) the pickers open the browser
    FileBrowser browser;
};

// Where a picker opens: the base game's folder when one is chosen, else Downloads.
std::string picker_default_location(const FileChoices& choices, const std::string& downloads_folder);
// The folder as the system's dialogs take it: with a closing separator. Without one, Windows' open dialog takes the
// last name for a file's and opens in the folder above.
std::string dialog_location(const std::string& folder);

// Opens the picker of this kind, parented to window, unless one is open already. setup_folder is a quick place of the
// in-app browser.
void open_picker(Pickers& pickers, const FileChoices& choices, const std::string& setup_folder, SDL_Window* window,
                 PickerKind kind);

// Closes the in-app browser and hands its result to the mailbox: the chosen path, or a cancel.
void finish_browser_pick(Pickers& pickers, const std::optional<std::string>& chosen);
