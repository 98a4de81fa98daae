#pragma once
// What the window shows of work that a thread of its own counts in bytes (the files check, the join of a split
// package): the fraction done and the bytes per second so far.

#include <cstdint>

// done of total as a fraction up to 1; with nothing to do, 0 while the work runs and 1 once it has ended.
float byte_fraction(uint64_t done, uint64_t total, bool running);
// Bytes per second since started_at, on the caller's clock; 0 before any time has passed.
double byte_rate(uint64_t done, double started_at, double now);
