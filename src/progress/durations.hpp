#pragma once
// Texts for elapsed time, build time and the script's estimate of the time left.

#include <string>

#include "progress/events.hpp"

std::string format_duration(double seconds);
std::string time_left_text(double eta_seconds);

// The wall clock in seconds since the Unix epoch, the clock of the events' "t".
double wall_clock_now();

// Seconds since the start event: up to now while running, up to the last event once the build has ended.
double elapsed_seconds(const ProgressModel& model, double now);
// Seconds from the start event to the last event.
double build_seconds(const ProgressModel& model);
// True while the time left belongs on screen: the compile step with a known total.
bool shows_time_left(const ProgressModel& model);
