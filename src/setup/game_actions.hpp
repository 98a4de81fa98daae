#pragma once
// What the finished game offers in setup: start it, put a launcher on the desktop, open its folder or the build log.
// Each says in a notice what went wrong (or, for the shortcut, that it was made).

#include "platform/shell.hpp"
#include "setup/choices/places.hpp"
#include "ui/notice.hpp"

inline constexpr const char* game_title = "Crown Forge Tactics";
inline constexpr const char* shortcut_description = "Crown Forge Tactics (CFT Recomp)";

// Starts the game; setup keeps running and does not follow it. Empty notice when it started.
Notice play_built_game(const SetupPlaces& places, ShellOpener opener = open_in_shell);
Notice make_desktop_shortcut(const SetupPlaces& places);
void open_game_folder(const SetupPlaces& places, ShellOpener opener = open_in_shell);
void open_build_log(const SetupPlaces& places, ShellOpener opener = open_in_shell);
