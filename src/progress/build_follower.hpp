#pragma once
// Following one build through its events file, the same way in both modes: the progress model, the reader that feeds
// it, the rhythm of the reads and the moment the build is seen to end, which the window marks by asking for attention.

#include <string>

#include "progress/events.hpp"

struct SDL_Window;

inline constexpr double follow_interval = 0.25; // seconds between reads of the events file

// The events' "t" is the build's clock. A start time before 2000 or more than a day ahead of ours is no time at all
// (a script that writes 0, a broken clock): the follower then keeps the time itself.
inline constexpr double earliest_event_time = 946684800.0; // 2000-01-01, seconds since the Unix epoch
inline constexpr double event_time_lead = 86400.0;

struct BuildFollower {
    ProgressModel model;
    EventReader reader;
    double next_read = 0.0;                        // seconds on the monotonic clock
    BuildState reported_end = BuildState::Running; // the final state take_build_end reported last
    bool own_clock = false;                        // the events' times are no times: ours stand in for them
    double own_start = 0.0;                        // the start time put in for the start event
};

// Starts over on events_path with a fresh model (empty, or with the steps a mode expects before the start event):
// nothing read for an earlier run, not even half of an overlong line, carries over.
void reset_follower(BuildFollower& follower, const std::string& events_path, ProgressModel fresh = {});

// Reads what was appended when a read is due (at most every follow_interval); true when it read.
bool follow_build(BuildFollower& follower, double now);

// Reads everything the file holds, beyond one read's budget: the writer has ended and its last events decide.
void follow_to_end(BuildFollower& follower);

// After a read (read: whether it brought new bytes) at wall_now: when the start time is no time, the start is put at
// the moment it was seen and the last event at the moment of each read that brought something, until a start event
// with a real time comes. follow_build and follow_to_end call it with the wall clock.
void keep_build_clock(BuildFollower& follower, double wall_now, bool read);

// True once for each end: the first call that finds the model done, failed or vanished, or in another of those states
// than the one reported last (a failure followed by a done event). A model that runs again (a new start event) can
// end, and be reported, again.
bool take_build_end(BuildFollower& follower);

// Makes the window's taskbar entry ask for attention until it is focused: the build has ended.
void flash_for_build_end(SDL_Window* window);

// Where the elapsed time counts to once the events say the build has ended: the monitor stops at the last event;
// setup counts on from now while its building screen shows (its process may still be finishing).
enum class ElapsedUntil : int32_t { LastEventOnceEnded, Now };

// The header's note while a build is known: "Elapsed  12 min"; empty before the start event.
std::string elapsed_note(const ProgressModel& model, double now, ElapsedUntil until = ElapsedUntil::LastEventOnceEnded);

// "Built in 31 min." for a build whose start was seen; empty otherwise.
std::string built_in_text(const ProgressModel& model);

// The current step's label: the last step's once all are done, "Starting" before the first.
std::string step_label_or_starting(const ProgressModel& model);
