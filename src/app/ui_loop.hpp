#pragma once
// The one frame loop both modes share, from the UI library's set-up to its shutdown. A mode is its state record and
// five hooks of the same names: mode_update (every turn), mode_draw (only while the window can be seen), mode_taskbar
// (what the taskbar button shows), mode_holds_screenshot and mode_shutdown.

#include <optional>
#include <string>

#include "app/backdrop_cache.hpp"
#include "platform/taskbar_progress.hpp"
#include "ui/window_input.hpp"

struct AppWindow;
struct LaunchSettings;
struct MonitorState;
struct SetupState;

// What the loop keeps from one turn to the next.
struct UiLoop {
    BackdropCache backdrop;
    WindowInput input;
    TaskbarProgress taskbar;
    std::optional<std::string> screenshot_path; // a BMP of the 60th counted frame, then the loop ends
    int screenshot_frames = 0;
};

// The loop a turn at a time, as run_ui runs it (tests drive it so): start_ui sets up the UI library for the shown
// window; ui_turn waits for events up to one frame, updates the mode and, unless the mode asked to stop, draws it when
// the window can be seen, and returns whether to go on; finish_ui shuts the mode and the UI down.
UiLoop start_ui(AppWindow& app, const LaunchSettings& settings);
bool ui_turn(AppWindow& app, UiLoop& loop, MonitorState& monitor);
bool ui_turn(AppWindow& app, UiLoop& loop, SetupState& setup);
void finish_ui(UiLoop& loop, MonitorState& monitor);
void finish_ui(UiLoop& loop, SetupState& setup);

// Sets up the UI, runs frames until the mode says stop, shuts the mode and the UI down; returns the exit code. The
// window and renderer stay for their owner to destroy.
int run_ui(AppWindow& app, const LaunchSettings& settings, MonitorState& monitor);
int run_ui(AppWindow& app, const LaunchSettings& settings, SetupState& setup);
