#pragma once
// Every way the choices change after start-up: a picker's result, a searched folder, files dropped onto the window.
// Each change is saved at once.

#include <string>
#include <vector>

#include "setup/picker_mailbox.hpp"

struct SetupState;

// Searches folder (and its direct subfolders) for the game files, updates the choices and saves them.
void search_folder(SetupState& state, const std::string& folder);

// Applies a finished picker's path: the choice its kind sets, or the folder search. True when something was applied.
bool take_picker_result(SetupState& state);

// Places every dropped path and saves the choices once; a refused file leaves every choice as it was and is named in
// the screen's notice. Returns whether a choice may have changed.
bool apply_drops(SetupState& state, const std::vector<std::string>& paths);
