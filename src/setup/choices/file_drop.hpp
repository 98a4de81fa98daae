#pragma once
// Files and folders dropped onto the window while the game files screen is up: a folder is searched as "Choose a folder
// with all of them..." does, a file goes to the row its identification names, as if picked there.

#include <cstdint>
#include <string>

#include "setup/choices/choice_evaluation.hpp"

// What a drop stands for: the picker whose pick it is, the path that pick takes, and how good a package it is.
struct DropPick {
    PickerKind picker = PickerKind::NoPicker;
    std::string path;                 // the dropped path, or the split package a dropped part belongs to
    PackageRank rank = PackageRank::Whole; // packages only
    std::string other_form;           // refused for its form: what it is and what to do instead
};

// A folder is searched (AllFilesFolderPicker), unless it is a split package; a DLC package sets the DLC folder.
// Packages count only as .nsp files, split packages and their parts, as the dialogs offer them; a keys file is known
// by its content. Anything else (another game's package, an unreadable file, a path that is gone, a cartridge image or
// a compressed package) is refused: NoPicker.
DropPick pick_of_drop(const std::string& path);
