#pragma once
// Files and folders dropped onto the window while the game files screen is up: a folder is searched as "Choose a folder
// with all of them..." does, a file goes to the row its identification names, as if picked there.

#include <string>

#include "setup/choices/choice_table.hpp"

// The picker whose pick a dropped path stands for: a folder is searched (AllFilesFolderPicker), a DLC package sets the
// DLC folder. Packages count only as .nsp files, as the dialogs offer them; a keys file is known by its content.
// Anything else (another game's package, an unreadable file, a path that is gone) is refused: NoPicker.
// incomplete, when asked for, tells whether a package is shorter than its own header says.
PickerKind picker_of_drop(const std::string& path, bool* incomplete = nullptr);
