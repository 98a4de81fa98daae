#include "setup/choice_updates.hpp"

#include "platform/known_folders.hpp"
#include "platform/utf8_path.hpp"
#include "setup/discovery.hpp"
#include "setup/file_drop.hpp"
#include "setup/setup_state.hpp"

void search_folder(SetupState& state, const std::string& folder)
{
    state.choices = detect_files_in(folder, state.choices,
                                    {known_folder_path(KnownFolder::Profile), state.places.setup_folder});
    save_choices(state.places.settings_path, state.choices);
}

bool take_picker_result(SetupState& state)
{
    const std::optional<PickedPath> picked = take_picked_path(state.pickers.mailbox);
    if (!picked) return false;
    const PickerSpec& spec = picker_spec(picked->kind);
    if (spec.choice == nullptr) {
        search_folder(state, picked->path);
    } else {
        state.choices.*spec.choice = picked->path;
        save_choices(state.places.settings_path, state.choices);
    }
    return true;
}

bool apply_drops(SetupState& state, const std::vector<std::string>& paths)
{
    std::string refused;
    bool placed = false;
    for (const std::string& path : paths) {
        switch (place_of_drop(path)) {
        case DropPlace::Folder: search_folder(state, path); break; // saves by itself
        case DropPlace::BaseGame: state.choices.base = path; break;
        case DropPlace::Update: state.choices.update = path; break;
        case DropPlace::DlcFolder: state.choices.dlc_dir = parent_folder(path); break;
        case DropPlace::Keys: state.choices.keys = path; break;
        case DropPlace::Refused:
            refused = file_name_of(path);
            continue;
        }
        placed = true;
    }
    if (placed) save_choices(state.places.settings_path, state.choices);
    state.notice = refused.empty() ? Notice{} : Notice{refused + " is not a game package or keys file.", NoticeKind::Problem};
    return placed;
}
