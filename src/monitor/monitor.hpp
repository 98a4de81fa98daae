#pragma once
// Build monitor mode: follows a build that runs in its own terminal (--events, --pid). It never controls the build.

#include <cstdint>
#include <string>

#include "platform/shell.hpp"
#include "progress/build_follower.hpp"
#include "ui/notice.hpp"
#include "ui/taskbar_show.hpp"
#include "ui/window_input.hpp"

struct SDL_Window;

struct MonitorState {
    BuildFollower follower;
    int32_t watched_pid = 0;      // 0 or negative: no process check
    double next_pid_check = 0.0;  // seconds on the monotonic clock
    bool close_requested = false;
    bool focus_pending = true; // the first end-screen button takes the keyboard focus
    Notice notice;             // under the end screen's buttons: a failed Play, what "Copy details" did
    std::string release;       // the port's release tag when the program sits in a setup folder; else empty
    ShellOpener opener = open_in_shell; // how Play and the folder button hand a path to the desktop
};

MonitorState make_monitor_state(const std::string& events_path, int32_t watched_pid);

// What "Copy details" puts on the clipboard after a failure: the reason shown, the step, the log, version and release.
std::string monitor_failure_report(const MonitorState& state);

// Once per frame before the UI scale is computed: reads new events (4 times a second) and watches the process.
void poll_monitor(MonitorState& state, SDL_Window* window);

// The clock-free core of poll_monitor: now is in seconds on the monotonic clock, is_running answers the process
// check. Returns true when the state changed to a final one (the window should flash).
bool poll_monitor_at(MonitorState& state, double now, bool (*is_running)(int32_t pid));

const char* monitor_footer(const ProgressModel& model);

// Between the UI frame's start and its render.
void draw_monitor(MonitorState& state, float scale, double time);

// The frame loop's hooks (setup mode has the same five). mode_update runs every turn, mode_draw only when the window
// can be seen; each returns whether to keep running.
bool mode_update(MonitorState& state, SDL_Window* window, const WindowInput& input);
bool mode_draw(MonitorState& state, SDL_Window* window, float scale);
inline TaskbarShow mode_taskbar(const MonitorState& state)
{
    return taskbar_show_of(state.follower.model);
}
inline bool mode_holds_screenshot(const MonitorState&)
{
    return false;
}
inline void mode_shutdown(MonitorState&) {}
