// The build's times from the events' clock.

#include "progress/build_clock.hpp"

#include <SDL3/SDL_time.h>

namespace {

double non_negative(double seconds)
{
    return seconds > 0.0 ? seconds : 0.0; // NaN counts as 0 too
}

} // namespace

double wall_clock_now()
{
    SDL_Time now = 0;
    if (!SDL_GetCurrentTime(&now)) return 0.0;
    return static_cast<double>(now) / 1e9;
}

double elapsed_seconds(const ProgressModel& model, double now)
{
    if (!model.started) return 0.0;
    // The clock stops at the last event once the build has ended, whichever way it ended.
    const double until = model.state == BuildState::Running ? now : model.last_event_time;
    return non_negative(until - model.start_time);
}

double seconds_since_start(const ProgressModel& model, double now)
{
    return model.started ? non_negative(now - model.start_time) : 0.0;
}

double build_seconds(const ProgressModel& model)
{
    return non_negative(model.last_event_time - model.start_time);
}

bool shows_time_left(const ProgressModel& model)
{
    const BuildStep* step = current_step_of(model);
    return step && step->id == "compile" && model.step.total_count >= 1;
}
