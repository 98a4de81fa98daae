// The durations taken from the model.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "progress/build_clock.hpp"
#include "setup/default_steps.hpp"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// One moment in a build and the seconds expected for it. With a start at 100, a last event at 150
// and now at 400, a running build gives 300 and an ended one 50.
struct ElapsedCase {
    const char* name;
    bool started;
    BuildState state;
    double start, last, now;
    double elapsed;
};

// GoogleTest finds this by argument lookup, so it has to stay in the struct's namespace; a failing
// case then prints its name instead of its raw bytes.
void PrintTo(const ElapsedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ElapsedTest : public ::testing::TestWithParam<ElapsedCase> {};

TEST_P(ElapsedTest, Seconds)
{
    const ElapsedCase& c = GetParam();
    ProgressModel model;
    model.started = c.started;
    model.state = c.state;
    model.start_time = c.start;
    model.last_event_time = c.last;
    // Exact comparison of doubles holds here because the times are whole numbers, whose
    // differences carry no rounding.
    EXPECT_EQ(elapsed_seconds(model, c.now), c.elapsed);
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElapsedTest,
    ::testing::Values(ElapsedCase{"running_counts_to_now", true, BuildState::Running, 100, 150, 400, 300},
                      ElapsedCase{"clock_behind_start_is_zero", true, BuildState::Running, 100, 100, 40, 0},
                      ElapsedCase{"done_stops_at_last_event", true, BuildState::Done, 100, 150, 400, 50},
                      ElapsedCase{"failed_stops_at_last_event", true, BuildState::Failed, 100, 170, 400, 70},
                      ElapsedCase{"vanished_stops_at_last_event", true, BuildState::Vanished, 100, 180, 400, 80},
                      ElapsedCase{"ended_before_start_is_zero", true, BuildState::Done, 100, 60, 400, 0},
                      ElapsedCase{"not_started_is_zero", false, BuildState::Running, 0, 0, 400, 0}),
    [](const ::testing::TestParamInfo<ElapsedCase>& p) { return std::string(p.param.name); });

TEST(BuildSecondsTest, FromStartToLastEventNeverNegative)
{
    ProgressModel model;
    model.start_time = 100;
    model.last_event_time = 345.5;
    EXPECT_EQ(build_seconds(model), 245.5);
    model.last_event_time = 90;
    EXPECT_EQ(build_seconds(model), 0.0);
    // NaN minus 100 is NaN again and compares false with everything, so a clamp that only asks
    // whether the result is below zero would let it through.
    model.last_event_time = nan;
    EXPECT_EQ(build_seconds(model), 0.0);
}

TEST(ShowsTimeLeftTest, OnlyForTheCompileStepWithATotal)
{
    ProgressModel model = make_setup_model(); // index 4 is "compile"
    struct Case {
        int32_t step;
        int32_t total;
        bool shows;
    };
    // A total of 1 is the smallest that counts; zero and negative totals do not. Steps 3 and 6
    // have a usable total but are not the compile step, and -1 is the state before any step has
    // begun.
    for (const Case c : {Case{4, 1, true}, Case{4, 5000, true}, Case{4, 0, false}, Case{4, -3, false},
                         Case{3, 10, false}, Case{-1, 10, false}, Case{6, 10, false}}) {
        model.current_step = c.step;
        model.step.total_count = c.total;
        EXPECT_EQ(shows_time_left(model), c.shows) << "step " << c.step << ", total " << c.total;
    }
}

TEST(WallClockTest, SecondsSinceTheUnixEpoch)
{
    // Taken before the call under test, so the tolerance has to cover the time between the two
    // readings on a busy machine.
    const double expected = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(wall_clock_now(), expected, 5.0);
}

} // namespace
