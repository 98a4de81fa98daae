#pragma once
// What the finished game offers: start it, put a launcher on the desktop, open its folder or the build log.

#include <string>

#include "platform/shell.hpp"

struct SetupState;

inline constexpr const char* game_title = "Crown Forge Tactics";
inline constexpr const char* shortcut_description = "Crown Forge Tactics (CFT Recomp)";
inline constexpr const char* shortcut_made_text = "Shortcut \"Crown Forge Tactics\" added to the desktop.";
inline constexpr const char* shortcut_failed_text = "The shortcut could not be made.";
inline constexpr const char* play_failed_prefix = "The game could not be started: ";

// Starts the game; a failure is told in message. Setup keeps running and does not follow the game.
void play_game(SetupState& state);
void make_desktop_shortcut(SetupState& state);
void open_game_folder(const SetupState& state);
void open_build_log(const SetupState& state);
