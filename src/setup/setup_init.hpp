#pragma once
// Setup mode's start: find the setup folder, restore the choices, search for game files when asked to, decide whether
// the game is already built, and start a build at once when the environment asks for it.

#include <functional>
#include <optional>
#include <string>

#include "setup/setup_state.hpp"

inline constexpr const char* script_missing_message =
    "gerar-cft.ps1 was not found next to this program. Extract the whole CFT Recomp zip into a new folder and run "
    "CFT Recomp Setup.exe from there.";

// What init_setup takes from the outside world; tests supply their own.
struct SetupLaunch {
    std::string program_folder;
    std::string local_app_data;               // empty: settings go to a folder relative to the working folder
    std::optional<std::string> files_folder;  // CFT_SETUP_FOLDER
    std::optional<std::string> autobuild;     // CFT_SETUP_AUTOBUILD
    std::function<void(SetupState&)> start_build; // how an automatic build is started
};

// The launch as this process sees it.
SetupLaunch setup_launch_from_system();

// Before the window is shown. False when setup cannot run; message then holds what to tell the user.
bool init_setup(SetupState& state, std::string& message);
bool init_setup_with(SetupState& state, const SetupLaunch& launch, std::string& message);

// The setup folder joined with a relative path (forward slashes become the system's separator).
std::string setup_path(const SetupState& state, const std::string& relative);

// The release tag in the setup folder's RELEASE file; "dev" when it cannot be read.
std::string release_of_setup_folder(const std::string& setup_folder);

// CFT_SETUP_AUTOBUILD asks for a build: set, not empty and not exactly "0".
bool autobuild_requested(const std::optional<std::string>& value);

// The game's executable exists and the last good build was made from the current release and choices.
bool game_is_built(const SetupState& state);
