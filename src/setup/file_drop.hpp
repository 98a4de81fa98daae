#pragma once
// Files and folders dropped onto the window while the game files screen is up: a folder is searched as "Choose a folder
// with all of them..." does, a file goes to the row its identification names, as if picked there.

#include <string>
#include <vector>

struct SetupState;

enum class DropPlace : int { Refused = 0, Folder, BaseGame, Update, DlcFolder, Keys };

// Where a dropped path belongs. Packages count only as .nsp files, as the dialogs offer them; a keys file is known by
// its content. Anything else (another game's package, an unreadable file, a path that is gone) is refused.
DropPlace place_of_drop(const std::string& path);

// Places every path and saves the choices once; a refused file leaves every choice as it was and is named in the
// screen's message. Returns whether a choice may have changed.
bool apply_drops(SetupState& state, const std::vector<std::string>& paths);
