/*
 * Keeps one build's model up to date from its events file and turns it into texts for the window.
 * After reset_follower, follow_build is called repeatedly and reads when due; follow_to_end takes
 * the rest once the writer has ended. Both pass through keep_build_clock, which may replace the
 * model's times, and take_build_end then compares the resulting state with the last one reported.
 */
#include "progress/build_follower.hpp"

#include <SDL3/SDL_video.h>

#include <utility>

#include "progress/build_clock.hpp"
#include "text/durations.hpp"
#include "text/texts.hpp"

namespace {

bool is_a_time(double t, double wall_now)
{
    return t >= earliest_event_time && t <= wall_now + event_time_lead; // false for NaN too
}

} // namespace

void reset_follower(BuildFollower& follower, const std::string& events_path, ProgressModel fresh)
{
    follower.model = std::move(fresh);
    follower.reader.events_path = events_path;
    rewind(follower.reader);
    // Zero makes the next follow_build read at once instead of waiting out the old interval.
    follower.next_read = 0.0;
    follower.reported_end = BuildState::Running;
    follower.own_clock = false;
    follower.own_start = 0.0;
}

bool follow_build(BuildFollower& follower, double now)
{
    if (now < follower.next_read) return false;
    follower.next_read = now + follow_interval;
    const int64_t before = follower.reader.read_offset;
    refresh(follower.reader, follower.model);
    // The now of follow_build only paces the reads; event times need the wall clock.
    keep_build_clock(follower, wall_clock_now(), follower.reader.read_offset != before);
    return true;
}

void follow_to_end(BuildFollower& follower)
{
    const int64_t before = follower.reader.read_offset;
    refresh_to_end(follower.reader, follower.model);
    keep_build_clock(follower, wall_clock_now(), follower.reader.read_offset != before);
}

void keep_build_clock(BuildFollower& follower, double wall_now, bool read)
{
    ProgressModel& model = follower.model;
    // A start event overwrites start_time, so a value other than the one put in here reveals a new
    // run.
    if (follower.own_clock && (!model.started || model.start_time != follower.own_start))
        follower.own_clock = false; // another run began (or the file was replaced): its clock is judged afresh
    if (!model.started) return;
    if (!follower.own_clock) {
        if (is_a_time(model.start_time, wall_now)) return;
        follower.own_clock = true;
        // Both times move together so that durations never mix two clocks. A start event with t 0
        // seen at 1000000000 starts there; a read with new bytes 10 seconds later makes the build
        // 10 seconds long.
        follower.own_start = model.start_time = wall_now;
        model.last_event_time = wall_now;
        return;
    }
    // Reads without new bytes leave the last event alone, so the elapsed time of an ended build
    // stands still.
    if (read) model.last_event_time = wall_now;
}

bool take_build_end(BuildFollower& follower)
{
    const BuildState state = follower.model.state;
    if (state == follower.reported_end) return false;
    // Running is stored too: after Failed, Running, Failed, the second failure is reported again
    // if a call saw the run between.
    follower.reported_end = state;
    return state != BuildState::Running;
}

void flash_for_build_end(SDL_Window* window)
{
    if (window != nullptr) SDL_FlashWindow(window, SDL_FLASH_UNTIL_FOCUSED);
}

std::string elapsed_note(const ProgressModel& model, double now, ElapsedUntil until)
{
    if (!model.started) return {};
    // Both branches compare now with the model's times, so it must be wall-clock time, unlike in
    // follow_build.
    const double seconds = until == ElapsedUntil::Now ? seconds_since_start(model, now) : elapsed_seconds(model, now);
    return tr_format(TextId::elapsed_note, {format_duration(seconds)});
}

std::string built_in_text(const ProgressModel& model)
{
    if (!model.started) return {};
    return tr_format(TextId::built_in, {format_duration(build_seconds(model))});
}

std::string step_label_or_starting(const ProgressModel& model)
{
    if (const BuildStep* step = current_step_of(model)) return step->label;
    // Past the last step (a done event): the last step is where the build stands until its end is judged.
    if (model.current_step >= 0 && !model.steps.empty()) return model.steps.back().label;
    // Reached when current_step is negative or the build has no steps.
    return tr(TextId::step_starting);
}
