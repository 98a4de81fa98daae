// The monitor's state over time: reading the events, watching the build's process, the frame loop's update hook.
#include <SDL3/SDL_timer.h>

#include "monitor/monitor.hpp"
#include "platform/process.hpp"

namespace {

constexpr double process_interval = 2.0; // seconds between looks at the watched process

} // namespace

MonitorState make_monitor_state(const std::string& events_path, int32_t watched_pid)
{
    MonitorState state;
    reset_follower(state.follower, events_path);
    state.watched_pid = watched_pid;
    return state;
}

bool poll_monitor_at(MonitorState& state, double now, bool (*is_running)(int32_t pid))
{
    if (!follow_build(state.follower, now)) return false;
    ProgressModel& model = state.follower.model;

    // The process is only watched once the build has announced itself, and only while it runs.
    if (model.state == BuildState::Running && model.started && now >= state.next_pid_check) {
        state.next_pid_check = now + process_interval;
        if (state.watched_pid > 0 && !is_running(state.watched_pid)) {
            follow_to_end(state.follower); // its last words may have landed since
            if (model.state == BuildState::Running) model.state = BuildState::Vanished;
        }
    }

    if (!take_build_end(state.follower)) return false;
    state.focus_pending = true;
    return true;
}

void poll_monitor(MonitorState& state, SDL_Window* window)
{
    if (poll_monitor_at(state, static_cast<double>(SDL_GetTicks()) / 1000.0, process_is_running))
        flash_for_build_end(window);
}

bool mode_update(MonitorState& state, SDL_Window* window, const WindowInput& input)
{
    poll_monitor(state, window); // drops mean nothing here
    return !input.quit_requested;
}
