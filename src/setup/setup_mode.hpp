#pragma once
// The hooks the frame loop calls in setup mode.

#include <string>

#include "setup/build_runner.hpp"
#include "setup/setup_init.hpp"
#include "setup/setup_state.hpp"
#include "ui/window_frame.hpp"

struct SDL_Window;

// One frame of setup; returns whether to keep running (setup decides itself how to answer a close request).
bool setup_frame(SetupState& state, SDL_Window* window, float scale, bool quit_requested);

// The window frame's texts and flags for the current screen.
FrameOptions setup_frame_options(const SetupState& state, double now);
const char* setup_footer(const SetupState& state);

// At exit: stops a running build and releases what setup holds.
void setup_shutdown(SetupState& state);

// The frame loop's hooks (monitor mode has the same three).
inline bool mode_frame(SetupState& state, SDL_Window* window, float scale, bool quit_requested)
{
    return setup_frame(state, window, scale, quit_requested);
}
inline bool mode_holds_screenshot(const SetupState& state)
{
    return is_building(state); // the screenshot counts only frames without a running build
}
inline void mode_shutdown(SetupState& state)
{
    setup_shutdown(state);
}
