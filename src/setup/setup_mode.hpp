#pragma once
// The hooks the frame loop calls in setup mode.

#include <string>

#include "setup/build_flow.hpp"
#include "setup/startup.hpp"
#include "setup/setup_state.hpp"
#include "ui/taskbar_show.hpp"
#include "ui/window_frame.hpp"
#include "ui/window_input.hpp"

struct SDL_Window;

// Every turn of the loop, drawn or not: answers a close request (at once, doing nothing else, unless a build runs,
// which asks first), takes a picker's result and, on the files screen, what was dropped onto the window, and follows
// the build. Returns whether to keep running.
bool setup_update(SetupState& state, SDL_Window* window, const WindowInput& input);

// Between the UI frame's start and its render; returns false once the user chose to stop the build and close.
bool draw_setup(SetupState& state, SDL_Window* window, float scale);

// The window frame's texts and flags for the current screen.
FrameOptions setup_frame_options(const SetupState& state, double now);
std::string setup_footer(const SetupState& state);

// At exit: stops a running build and releases what setup holds.
void setup_shutdown(SetupState& state);

// The frame loop's hooks (monitor mode has the same five).
inline bool mode_update(SetupState& state, SDL_Window* window, const WindowInput& input)
{
    return setup_update(state, window, input);
}
inline bool mode_draw(SetupState& state, SDL_Window* window, float scale)
{
    return draw_setup(state, window, scale);
}
inline TaskbarShow mode_taskbar(const SetupState& state)
{
    switch (state.view.screen) {
    case SetupScreen::Building: return running_taskbar_show(state.follower.model.step.fraction);
    case SetupScreen::Stopped: return {TaskbarMark::Error, state.follower.model.step.fraction};
    case SetupScreen::Files:
    case SetupScreen::Ready: break;
    }
    return {};
}
inline bool mode_holds_screenshot(const SetupState& state)
{
    // The screenshot counts only frames without a running build, folder search or check.
    return is_building(state) || search_running(state.search) || files_check_running(state.checks.run);
}
inline void mode_shutdown(SetupState& state)
{
    setup_shutdown(state);
}
