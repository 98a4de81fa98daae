#pragma once
// Setup mode's start: find the setup folder, restore the choices, search for game files when asked to, decide whether
// the game is already built, and start a build at once when the launch asks for it.

#include <functional>
#include <optional>
#include <string>

#include "setup/setup_state.hpp"


// What init_setup takes from the outside world; tests supply their own.
struct SetupLaunch {
    std::string program_folder;
    std::string local_app_data;                   // empty: settings go to a folder relative to the working folder
    std::optional<std::string> files_folder;      // a folder to search for the game files at start
    bool autobuild = false;                       // start a build at once when the choices are ready
    std::function<void(SetupState&)> start_build; // how an automatic build is started
    std::optional<std::string> onedrive_variable; // the OneDrive variable: a folder that OneDrive syncs
};

// What the launch read from the environment at start, for setup.
struct SetupWishes {
    std::optional<std::string> files_folder;
    bool autobuild = false;
    std::optional<std::string> onedrive_variable;
};

// The launch as this process sees it, with the wishes read from the environment at start.
SetupLaunch setup_launch_from_system(SetupWishes wishes);

// Before the window is shown. False when setup cannot run; message then holds what to tell the user. init_setup also
// readies COM on this thread, which setup_shutdown releases.
bool init_setup(SetupState& state, SetupWishes wishes, std::string& message);
bool init_setup_with(SetupState& state, const SetupLaunch& launch, std::string& message);

// Start-up's rest, once: after its folder search was applied (every turn calls it; only the first after start-up acts),
// or at once when there was nothing to search.
void continue_startup(SetupState& state);

// Every turn: an automatic build that waits for the look at the choices starts (when they are ready) once it has
// answered.
void follow_startup_build(SetupState& state, double now);

// Waits for start-up's folder search, applies it and runs the rest (tools and tests).
void finish_startup_search(SetupState& state);

// The game's executable exists and the last good build was made from the current release and choices.
bool game_is_built(const SetupPlaces& places, const FileChoices& choices);
