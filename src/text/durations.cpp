// Duration texts. The time left is the build script's own estimate; nothing here estimates or smooths.

#include "text/durations.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "text/texts.hpp"

namespace {

// Seconds rounded half up to whole seconds. Negative, non-finite and huge values never come from the build
// script; they saturate to 0 and the largest 32-bit count instead of overflowing the conversion.
long whole_seconds(double seconds)
{
    const double rounded = seconds + 0.5;
    if (!(rounded >= 1.0)) return 0; // also NaN
    if (rounded >= 2147483647.0) return 2147483647L;
    return static_cast<long>(static_cast<int32_t>(rounded));
}

} // namespace

std::string format_duration(double seconds)
{
    const long s = whole_seconds(seconds);
    if (s <= 59) return tr_format(TextId::duration_seconds, {std::to_string(s)});
    if (s <= 3599) return tr_format(TextId::duration_minutes, {std::to_string(s / 60)});
    char minutes[8];
    std::snprintf(minutes, sizeof minutes, "%02ld", s / 60 % 60);
    return tr_format(TextId::duration_hours, {count_text(s / 3600), minutes});
}

std::string time_left_text(double eta_seconds)
{
    if (eta_seconds < 0.0 || std::isnan(eta_seconds)) return tr(TextId::time_left_estimating);
    if (eta_seconds < 60.0) return tr(TextId::time_left_under_a_minute);
    return tr_format(TextId::time_left_about, {format_duration(eta_seconds)});
}
