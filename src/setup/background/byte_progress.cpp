// The fraction and the rate of work counted in bytes.
#include "setup/background/byte_progress.hpp"

#include <algorithm>

float byte_fraction(uint64_t done, uint64_t total, bool running)
{
    if (total == 0) return running ? 0.0f : 1.0f;
    return static_cast<float>(std::min(1.0, static_cast<double>(done) / static_cast<double>(total)));
}

double byte_rate(uint64_t done, double started_at, double now)
{
    const double seconds = now - started_at;
    return seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
}
