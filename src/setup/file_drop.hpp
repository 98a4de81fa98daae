#pragma once
// Files and folders dropped onto the window while the game files screen is up: a folder is searched as "Choose a folder
// with all of them..." does, a file goes to the row its identification names, as if picked there.

#include <string>

enum class DropPlace : int { Refused = 0, Folder, BaseGame, Update, DlcFolder, Keys };

// Where a dropped path belongs. Packages count only as .nsp files, as the dialogs offer them; a keys file is known by
// its content. Anything else (another game's package, an unreadable file, a path that is gone) is refused.
// incomplete, when asked for, tells whether a package is shorter than its own header says.
DropPlace place_of_drop(const std::string& path, bool* incomplete = nullptr);
