/*
 * Runs one file or folder dialog at a time and brings its result into the saved choices.
 * begin_picker claims the mailbox and notes the kind, on_picker_done stores the paths and marks
 * the dialog closed, and take_picker_result hands the outcome over once. The functions here touch
 * the mailbox under picker_lock, because SDL may call back from another thread.
 */
#include "setup/pickers.hpp"

#include <SDL3/SDL_dialog.h>

#include "platform/known_folders.hpp"
#include "platform/utf8_path.hpp"
#include "setup/discovery.hpp"
#include "setup/file_browser.hpp"
#include "setup/setup_state.hpp"

namespace {

// SDL needs the filters until the callback has run, so they are constants with static lifetime
// rather than locals of open_picker.
constexpr SDL_DialogFileFilter package_filters[] = {
    {"Nintendo Switch package (*.nsp)", "nsp"},
    {"All files", "*"},
};
constexpr SDL_DialogFileFilter keys_filters[] = {
    {"Keys (prod.keys)", "keys;txt"},
    {"All files", "*"},
};

bool is_folder_picker(PickerKind kind)
{
    return kind == PickerKind::DlcFolderPicker || kind == PickerKind::AllFilesFolderPicker;
}

std::string* choice_set_by(FileChoices& choices, PickerKind kind)
{
    switch (kind) {
    case PickerKind::BaseGamePicker: return &choices.base;
    case PickerKind::UpdatePicker: return &choices.update;
    case PickerKind::KeysPicker: return &choices.keys;
    case PickerKind::DlcFolderPicker: return &choices.dlc_dir;
    // The search of a whole folder fills no single choice, so it gets null, as does NoPicker.
    default: return nullptr;
    }
}

} // namespace

bool begin_picker(PickerMailbox& mailbox, PickerKind kind)
{
    const std::lock_guard lock(mailbox.picker_lock);
    if (mailbox.picker_open) return false;
    mailbox.picker_open = true;
    // Remembered here because the callback receives only the mailbox, not the kind.
    mailbox.pending_picker = kind;
    mailbox.picker_results.clear();
    return true;
}

void on_picker_done(void* user_data, const char* const* paths, int)
{
    auto& mailbox = *static_cast<PickerMailbox*>(user_data);
    const std::lock_guard lock(mailbox.picker_lock);
    mailbox.picker_results.clear();
    // SDL passes a null list on an error and an empty one on cancel; both leave no results.
    for (; paths != nullptr && *paths != nullptr; ++paths) mailbox.picker_results.emplace_back(*paths);
    mailbox.picker_open = false;
}

std::string picker_default_location(const FileChoices& choices, const std::string& downloads_folder)
{
    if (!choices.base.empty()) return utf8_from_path(path_from_utf8(choices.base).parent_path());
    return downloads_folder;
}

void open_picker(SetupState& state, SDL_Window* window, PickerKind kind)
{
    // Claimed before the branch below, so the in-app browser and the system dialogs exclude each
    // other.
    if (!begin_picker(state.picker, kind)) return; // a second click while a dialog is open
    const std::string location =
        picker_default_location(state.choices, known_folder_path(KnownFolder::Downloads));
    if (state.in_app_browser) {
        open_file_browser(state, kind, location);
        return;
    }
    const char* default_location = location.empty() ? nullptr : location.c_str();
    // The mailbox outlives every dialog: it belongs to the state, which lives until the program ends.
    void* mailbox = &state.picker;
    if (is_folder_picker(kind)) {
        SDL_ShowOpenFolderDialog(on_picker_done, mailbox, window, default_location, false);
    } else {
        const SDL_DialogFileFilter* filters = kind == PickerKind::KeysPicker ? keys_filters : package_filters;
        // The 2 is the length of both filter tables and has to change with them.
        SDL_ShowOpenFileDialog(on_picker_done, mailbox, window, filters, 2, default_location, false);
    }
}

bool take_picker_result(SetupState& state)
{
    PickerMailbox& mailbox = state.picker;
    const std::lock_guard lock(mailbox.picker_lock);
    // False while a dialog is open and when nothing is waiting, so this can be called repeatedly.
    if (mailbox.picker_open || mailbox.pending_picker == PickerKind::NoPicker) return false;
    const PickerKind kind = mailbox.pending_picker;
    // Cleared before the cancel test, so a cancelled pick is used up too.
    mailbox.pending_picker = PickerKind::NoPicker;
    if (mailbox.picker_results.empty()) return false; // cancelled: nothing changes, nothing is saved
    const std::string chosen = mailbox.picker_results.front();
    if (kind == PickerKind::AllFilesFolderPicker) {
        detect_files(state, chosen);
    } else if (std::string* choice = choice_set_by(state.choices, kind)) {
        *choice = chosen;
        save_choices(state.settings_path, state.choices);
    }
    return true;
}
