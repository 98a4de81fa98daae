#pragma once
// The pickers, one table: which files each one offers and the texts of its button and of the in-app browser's title.
// What a pick sets is the choice table's (choice_of).

#include <cstdint>
#include <string>
#include <string_view>

#include "text/texts.hpp"
#include "setup/choices/choice_table.hpp"

enum class PickerTakes : int32_t { Packages, KeysFiles, Folders };

struct PickerSpec {
    PickerKind kind;
    PickerTakes takes;
    TextId browser_title;
    TextId button; // on the game files screen
};

inline constexpr PickerSpec picker_specs[] = {
    {PickerKind::BaseGamePicker, PickerTakes::Packages, TextId::pick_base_title, TextId::button_browse},
    {PickerKind::UpdatePicker, PickerTakes::Packages, TextId::pick_update_title, TextId::button_browse},
    {PickerKind::KeysPicker, PickerTakes::KeysFiles, TextId::pick_keys_title, TextId::button_browse},
    {PickerKind::DlcFolderPicker, PickerTakes::Folders, TextId::pick_dlc_title, TextId::button_choose_folder},
    {PickerKind::AllFilesFolderPicker, PickerTakes::Folders, TextId::pick_all_title, TextId::button_choose_all},
};

// The spec of a kind; NoPicker gets a spec that chooses nothing.
const PickerSpec& picker_spec(PickerKind kind);

// Whether a file of this name is offered by the picker: packages (.nsp) or keys files (.keys, .txt), any case.
// Folder pickers offer no files.
bool picker_offers_file(PickerKind kind, std::string_view name);
