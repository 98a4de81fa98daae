#pragma once
// How large a benchmark's work is: its full size, or with CFT_BENCH_TINY=1 (the test run) a tiny one that only shows
// the work still happens.

#include <cstdlib>
#include <cstring>

inline bool bench_tiny()
{
    const char* value = std::getenv("CFT_BENCH_TINY");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

template <typename T> T bench_size(T full, T tiny)
{
    return bench_tiny() ? tiny : full;
}
