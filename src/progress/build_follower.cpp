#include "progress/build_follower.hpp"

#include <SDL3/SDL_video.h>

#include <utility>

#include "progress/durations.hpp"

void reset_follower(BuildFollower& follower, const std::string& events_path, ProgressModel fresh)
{
    follower.model = std::move(fresh);
    follower.reader.events_path = events_path;
    rewind(follower.reader);
    follower.next_read = 0.0;
    follower.reported_end = BuildState::Running;
}

bool follow_build(BuildFollower& follower, double now)
{
    if (now < follower.next_read) return false;
    follower.next_read = now + follow_interval;
    refresh(follower.reader, follower.model);
    return true;
}

void follow_to_end(BuildFollower& follower)
{
    refresh_to_end(follower.reader, follower.model);
}

bool take_build_end(BuildFollower& follower)
{
    const BuildState state = follower.model.state;
    if (state == follower.reported_end) return false;
    follower.reported_end = state;
    return state != BuildState::Running;
}

void flash_for_build_end(SDL_Window* window)
{
    if (window != nullptr) SDL_FlashWindow(window, SDL_FLASH_UNTIL_FOCUSED);
}

std::string elapsed_note(const ProgressModel& model, double now)
{
    if (!model.started) return {};
    return "Elapsed  " + format_duration(elapsed_seconds(model, now));
}

std::string built_in_text(const ProgressModel& model)
{
    if (!model.started) return {};
    return "Built in " + format_duration(build_seconds(model)) + ".";
}

std::string step_label_or_starting(const ProgressModel& model)
{
    const BuildStep* step = current_step_of(model);
    return step != nullptr ? step->label : std::string("Starting");
}
