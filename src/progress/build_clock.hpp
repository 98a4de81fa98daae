#pragma once
// The build's times as the model knows them: elapsed, total, and whether the time left belongs on screen.

#include "progress/events.hpp"

// The wall clock in seconds since the Unix epoch, the clock of the events' "t".
double wall_clock_now();

// Seconds since the start event: up to now while running, up to the last event once the build has ended.
double elapsed_seconds(const ProgressModel& model, double now);
// Seconds from the start event to now, whatever the events say of the end; 0 before the start event.
double seconds_since_start(const ProgressModel& model, double now);
// Seconds from the start event to the last event.
double build_seconds(const ProgressModel& model);
// True while the time left belongs on screen: the compile step with a known total.
bool shows_time_left(const ProgressModel& model);
