#pragma once
// The native open dialogs, one per row of the game files screen plus the folder search. A dialog reports on a thread
// of its own; its callback only copies the paths into the mailbox, and the main thread applies them at the start of
// the next frame.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct SDL_Window;
struct SetupState;
struct FileChoices;

enum class PickerKind : int32_t {
    NoPicker = 0,
    BaseGamePicker = 1,       // one .nsp file: the base choice
    UpdatePicker = 2,         // one .nsp file: the update choice
    KeysPicker = 3,           // one keys file
    DlcFolderPicker = 4,      // one folder: the DLC folder
    AllFilesFolderPicker = 5, // one folder, searched for everything
};

struct PickerMailbox {
    std::mutex picker_lock; // guards the three fields below
    PickerKind pending_picker = PickerKind::NoPicker; // opened last and not yet applied
    std::vector<std::string> picker_results;           // UTF-8 paths; empty after a cancel or an error
    bool picker_open = false;                          // at most one dialog at a time
};

// Marks a dialog of this kind as open; false (and nothing changes) while another one is open.
bool begin_picker(PickerMailbox& mailbox, PickerKind kind);

// The dialogs' completion callback (any thread). user_data is the PickerMailbox; paths is null on error, empty on a
// cancel.
void on_picker_done(void* user_data, const char* const* paths, int filter);

// Where a dialog opens: the base game's folder when one is chosen, else Downloads.
std::string picker_default_location(const FileChoices& choices, const std::string& downloads_folder);

// Opens the native dialog for kind, parented to window (or the in-app browser when the state asks for it), unless one
// is open already.
void open_picker(SetupState& state, SDL_Window* window, PickerKind kind);

// Applies a finished dialog's first path (setting a choice and saving, or searching the folder); a cancel changes
// nothing. True when something was applied.
bool take_picker_result(SetupState& state);
