#pragma once
// The game a finished build made: starting it the way both modes offer with "Play".

#include <string>

#include "platform/shell.hpp"

// Starts the game's executable through the desktop, in its own folder. False when there is none to start or the
// desktop refused it; the caller tells the user where to start it from.
bool play_game(const std::string& game_exe, const std::string& game_folder, ShellOpener opener = open_in_shell);
