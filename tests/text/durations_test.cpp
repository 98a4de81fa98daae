// Duration texts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "text/durations.hpp"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
// NaN compares false with every number, so a plain range check such as value < 0 does not catch
// it; both suites below therefore have a case for it.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct TextCase {
    double value;
    const char* text;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TextCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.value << " -> " << c.text;
}

class FormatDurationTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FormatDurationTest, Text)
{
    EXPECT_EQ(format_duration(GetParam().value), GetParam().text);
}

// The largest texts come from the 32-bit limit: 2147483646.4 rounds to 2147483646 s, which is
// 596523 h (2147482800 s) and 846 s, so 14 whole minutes. Larger values and infinity stop at that
// same text. The order matters too: 59.5 rounds to 60 first and only then becomes 1 min.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatDurationTest,
    ::testing::Values(
        // Rounded to whole seconds, halves upward.
        TextCase{0, "0\u00A0s"}, TextCase{0.49, "0\u00A0s"}, TextCase{0.5, "1\u00A0s"}, TextCase{59.49, "59\u00A0s"},
        // Minutes are truncated, never rounded.
        TextCase{59.5, "1\u00A0min"}, TextCase{119, "1\u00A0min"}, TextCase{119.9, "2\u00A0min"},
        TextCase{3599.49, "59\u00A0min"},
        // Hours with two-digit minutes, no larger unit.
        TextCase{3599.5, "1\u00A0h\u00A000\u00A0min"}, TextCase{7260, "2\u00A0h\u00A001\u00A0min"},
        TextCase{86400, "24\u00A0h\u00A000\u00A0min"}, TextCase{2147483646.4, "596,523\u00A0h\u00A014\u00A0min"},
        // Values the build script never sends stay sane: nothing negative, no overflow.
        TextCase{-0.4, "0\u00A0s"}, TextCase{-5, "0\u00A0s"}, TextCase{-inf, "0\u00A0s"}, TextCase{nan, "0\u00A0s"},
        TextCase{2147483648.0, "596,523\u00A0h\u00A014\u00A0min"}, TextCase{1e300, "596,523\u00A0h\u00A014\u00A0min"},
        TextCase{inf, "596,523\u00A0h\u00A014\u00A0min"}));

class TimeLeftTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TimeLeftTextTest, Text)
{
    EXPECT_EQ(time_left_text(GetParam().value), GetParam().text);
}

// Any negative value means no estimate, even -0.001, which rounding first would turn into 0 and
// "under a minute".
INSTANTIATE_TEST_SUITE_P(Cases, TimeLeftTextTest,
                         ::testing::Values(TextCase{-1, "estimating..."}, TextCase{-0.001, "estimating..."},
                                           TextCase{nan, "estimating..."}, TextCase{0, "under a minute"},
                                           // Tested before rounding: 59.99 is not yet a minute.
                                           TextCase{59.99, "under a minute"}, TextCase{60, "about 1\u00A0min"},
                                           TextCase{3600, "about 1\u00A0h\u00A000\u00A0min"},
                                           TextCase{3660, "about 1\u00A0h\u00A001\u00A0min"}));

} // namespace
