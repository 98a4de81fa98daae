#pragma once
// Every way the choices change after start-up: a picker's result, a searched folder, files dropped onto the window.
// Each change is saved at once.

#include <string>
#include <string_view>
#include <vector>

#include "setup/picker_mailbox.hpp"

struct SetupState;

inline constexpr const char* path_too_long_text = "A path too long for this system was not taken.";
inline constexpr const char* line_break_text = "A path with a line break cannot be saved, so it was not taken.";

// Why a path cannot be a choice (too long for the system, or one the settings file cannot hold); null when it can.
const char* path_refusal(std::string_view path);

// Searches folder (and its direct subfolders) for the game files, updates the choices and saves them.
void search_folder(SetupState& state, const std::string& folder);

// Applies a finished picker's path: the choice its kind sets, or the folder search. True when something was applied.
bool take_picker_result(SetupState& state);

// Places every dropped path and saves the choices once; a refused file leaves every choice as it was and is named in
// the screen's notice. Returns whether a choice may have changed.
bool apply_drops(SetupState& state, const std::vector<std::string>& paths);
