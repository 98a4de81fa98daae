#pragma once
// A benchmark whose work did not happen (no build started, fewer bytes copied, a check that found nothing) says so and
// fails: its figures would mean nothing.

#include <cstdio>
#include <string>

// Prints why on standard error and returns the exit code for main.
inline int bench_failed(const char* program, const std::string& why)
{
    std::fprintf(stderr, "%s: FAILED: %s\n", program, why.c_str());
    return 1;
}
