#pragma once
// The one frame loop both modes share, from the UI library's set-up to its shutdown. A mode is its state record and
// five hooks of the same names: mode_update (every turn), mode_draw (only while the window can be seen), mode_taskbar
// (what the taskbar button shows), mode_holds_screenshot and mode_shutdown.

struct AppWindow;
struct MonitorState;
struct SetupState;

// Sets up the UI, runs frames until the mode says stop, shuts the mode and the UI down; returns the exit code. The
// window and renderer stay for their owner to destroy.
int run_ui(AppWindow& app, MonitorState& monitor);
int run_ui(AppWindow& app, SetupState& setup);
