#pragma once
// The pickers, one table: what each one chooses, which files it offers, where its result goes, and the texts of its row
// on the game files screen, of its button and of the in-app browser's title.

#include <cstdint>
#include <string>
#include <string_view>

#include "progress/texts.hpp"
#include "setup/choice_evaluation.hpp"
#include "setup/settings.hpp"

enum class PickerKind : int32_t {
    NoPicker = 0,
    BaseGamePicker = 1,       // one .nsp file: the base choice
    UpdatePicker = 2,         // one .nsp file: the update choice
    KeysPicker = 3,           // one keys file
    DlcFolderPicker = 4,      // one folder: the DLC folder
    AllFilesFolderPicker = 5, // one folder, searched for everything
};

enum class PickerTakes : int32_t { Packages, KeysFiles, Folders };

struct PickerSpec {
    PickerKind kind;
    PickerTakes takes;
    TextId browser_title;
    TextId button;                    // on the game files screen
    TextId row_label;                 // its row there; the folder search has none (and repeats its title here)
    bool optional_row;                // the row never turns red and says nothing when empty
    std::string FileChoices::*choice; // set by a pick; null: the folder is searched instead
    FileRowStatus FileRows::*row;     // the row's status; null without a row
};

inline constexpr PickerSpec picker_specs[] = {
    {PickerKind::BaseGamePicker, PickerTakes::Packages, TextId::pick_base_title, TextId::button_browse,
     TextId::row_base, false, &FileChoices::base, &FileRows::base},
    {PickerKind::UpdatePicker, PickerTakes::Packages, TextId::pick_update_title, TextId::button_browse,
     TextId::row_update, false, &FileChoices::update, &FileRows::update},
    {PickerKind::KeysPicker, PickerTakes::KeysFiles, TextId::pick_keys_title, TextId::button_browse, TextId::row_keys,
     false, &FileChoices::keys, &FileRows::keys},
    {PickerKind::DlcFolderPicker, PickerTakes::Folders, TextId::pick_dlc_title, TextId::button_choose_folder,
     TextId::row_dlcs, true, &FileChoices::dlc_dir, &FileRows::dlcs},
    {PickerKind::AllFilesFolderPicker, PickerTakes::Folders, TextId::pick_all_title, TextId::button_choose_all,
     TextId::pick_all_title, false, nullptr, nullptr},
};

// The spec of a kind; NoPicker gets a spec that chooses nothing.
const PickerSpec& picker_spec(PickerKind kind);

// Whether a file of this name is offered by the picker: packages (.nsp) or keys files (.keys, .txt), any case.
// Folder pickers offer no files.
bool picker_offers_file(PickerKind kind, std::string_view name);
