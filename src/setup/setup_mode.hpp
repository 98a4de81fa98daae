#pragma once
// Setup mode's one record and the hooks the frame loop calls.

#include <cstdint>
#include <string>

#include "progress/events.hpp"
#include "ui/window_frame.hpp"

struct SDL_Window;

struct FileChoices {
    std::string base;
    std::string update;
    std::string keys;
    std::string dlc_dir; // empty: the base package's own folder
};

enum class SetupScreen : int32_t { Files = 0, Building = 1, Ready = 2, Stopped = 3 };

struct SetupState {
    std::string setup_folder;
    std::string release = "dev";
    std::string settings_path;
    std::string events_path;
    std::string log_path;
    std::string built_record_path;
    std::string game_folder;
    std::string game_exe;
    FileChoices choices;
    SetupScreen screen = SetupScreen::Files;
    ProgressModel model = make_setup_model();
    EventReader reader;
};

inline constexpr const char* script_missing_message =
    "gerar-cft.ps1 was not found next to this program. Extract the whole CFT Recomp zip into a new folder and run "
    "CFT Recomp Setup.exe from there.";

// Before the window is shown. False when setup cannot run; message then holds what to tell the user.
bool init_setup(SetupState& state, std::string& message);

// One frame of setup; returns whether to keep running (setup decides itself how to answer a close request).
bool setup_frame(SetupState& state, SDL_Window* window, float scale, bool quit_requested);

// The window frame's texts and flags for the current screen.
FrameOptions setup_frame_options(const SetupState& state, double now);
const char* setup_footer(const SetupState& state);

// True while a build runs (the screenshot count pauses meanwhile).
bool is_building(const SetupState& state);

// At exit: stops a running build and releases what setup holds.
void setup_shutdown(SetupState& state);
