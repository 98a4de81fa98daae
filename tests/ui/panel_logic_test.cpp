// The decisions of the steps rail and the running panel, without a window.

#include "ui/panel_logic.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Names for the failure messages, where a bare enum value would tell little. The "?" is reached
// only by a value that is none of the four.
const char* status_name(StepStatus status)
{
    switch (status) {
    case StepStatus::Pending:
        return "Pending";
    case StepStatus::Current:
        return "Current";
    case StepStatus::Done:
        return "Done";
    case StepStatus::FailedHere:
        return "FailedHere";
    }
    return "?";
}

// Sets nothing but the steps, so that each test starts from the defaults of ProgressModel and
// changes just the fields it is about.
ProgressModel model_with_steps(std::vector<std::string> ids)
{
    ProgressModel model;
    for (std::string& id : ids) model.steps.push_back({id, "Label of " + id});
    return model;
}

// The order counts: "compile" has to stay at index 4, where compiling() puts the current step, and
// the expected "step n of 6" texts depend on there being six.
ProgressModel six_step_model()
{
    return model_with_steps({"check", "tools", "update", "translate", "compile", "finish"});
}

// The first text stands in for a missing status once the build has started, the second before it
// has. The monitor and setup differ only in the second: "Waiting..." against "Starting...".
constexpr StatusFallbacks monitor_fallbacks{TextId::status_working, TextId::status_waiting};
constexpr StatusFallbacks setup_fallbacks{TextId::status_working, TextId::status_starting};

TEST(StepStatus, FollowsTheRuleOrder)
{
    using S = StepStatus;
    // The current step counts from 0, with -1 before the first step and 6 just past the last.
    // Steps before it are done, steps after it pending, and the state decides how the step itself
    // is marked. The Done state goes ahead of all that: with current 2, step 4 is still expected
    // to be done.
    const struct {
        BuildState state;
        int32_t current;
        std::vector<StepStatus> expected; // one per step of a six-step build
    } cases[] = {
        {BuildState::Running, -1, {S::Pending, S::Pending, S::Pending, S::Pending, S::Pending, S::Pending}},
        {BuildState::Running, 0, {S::Current, S::Pending, S::Pending, S::Pending, S::Pending, S::Pending}},
        {BuildState::Running, 2, {S::Done, S::Done, S::Current, S::Pending, S::Pending, S::Pending}},
        {BuildState::Running, 5, {S::Done, S::Done, S::Done, S::Done, S::Done, S::Current}},
        // A done build marks every step done, wherever the current step was left.
        {BuildState::Done, 6, {S::Done, S::Done, S::Done, S::Done, S::Done, S::Done}},
        {BuildState::Done, 2, {S::Done, S::Done, S::Done, S::Done, S::Done, S::Done}},
        {BuildState::Done, -1, {S::Done, S::Done, S::Done, S::Done, S::Done, S::Done}},
        {BuildState::Failed, 2, {S::Done, S::Done, S::FailedHere, S::Pending, S::Pending, S::Pending}},
        {BuildState::Vanished, 0, {S::FailedHere, S::Pending, S::Pending, S::Pending, S::Pending, S::Pending}},
        {BuildState::Vanished, 5, {S::Done, S::Done, S::Done, S::Done, S::Done, S::FailedHere}},
        // Failed before any step: nothing to mark.
        {BuildState::Failed, -1, {S::Pending, S::Pending, S::Pending, S::Pending, S::Pending, S::Pending}},
    };
    for (const auto& c : cases) {
        // The bound is the length of every expected list above; a shorter list would be read past
        // its end.
        for (int32_t i = 0; i < 6; ++i) {
            const StepStatus got = step_status(i, c.current, c.state);
            EXPECT_EQ(got, c.expected[static_cast<std::size_t>(i)])
                << "state " << static_cast<int>(c.state) << ", current " << c.current << ", step " << i << ": got "
                << status_name(got) << ", expected " << status_name(c.expected[static_cast<std::size_t>(i)]);
        }
    }
}

TEST(RailPitch, IsCappedInTallWindowsAndShrinksInShortOnes)
{
    // The pitch is the card's height less 60K, shared among the steps and capped at 54K. At K 1.5
    // the card is 600 - 201 = 399 high, which leaves 309 for 6 steps: 51.5 each, below the cap of
    // 81. A single step in a card 502 high would get 442, so the cap gives 54.
    const struct {
        float scale;
        float card_top, card_bottom;
        int steps;
        float expected;
    } cases[] = {
        {1.0f, 134.0f, 1536.0f, 6, 54.0f},             // tall window: capped at 54K
        {2.0f, 268.0f, 2672.0f, 6, 108.0f},            // the cap scales with K
        {1.0f, 134.0f, 460.0f - 64.0f, 6, 202.0f / 6}, // short window: (262 - 60) / 6
        {1.5f, 201.0f, 600.0f, 6, (399.0f - 90.0f) / 6},
        {1.0f, 134.0f, 636.0f, 1, 54.0f},
        {1.0f, 134.0f, 636.0f, 12, 442.0f / 12},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(rail_pitch(c.card_top, c.card_bottom, c.steps, c.scale), c.expected)
            << c.card_top << ".." << c.card_bottom << " with " << c.steps << " steps at K " << c.scale;
    }
}

TEST(StepCentre, AdvancesByThePitchFromTheFirstStep)
{
    // fs is 20K here, so the last term is 10K. The fourth case at K 0.7: 100 + 40.6 + 2 x 33.5 + 7
    // = 214.6. The pitch is passed in already scaled and is not multiplied by K again.
    const struct {
        float card_top;
        int index;
        float pitch;
        float scale;
        float expected; // card_top + 58K + i x pitch + 0.5 fs
    } cases[] = {
        {134.0f, 0, 54.0f, 1.0f, 134.0f + 58.0f + 10.0f},
        {134.0f, 5, 54.0f, 1.0f, 134.0f + 58.0f + 270.0f + 10.0f},
        {268.0f, 3, 40.0f, 2.0f, 268.0f + 116.0f + 120.0f + 20.0f},
        {100.0f, 2, 33.5f, 0.7f, 100.0f + 58.0f * 0.7f + 67.0f + 7.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(step_centre_y(c.card_top, c.index, c.pitch, c.scale), c.expected) << "step " << c.index;
}

TEST(CurrentMarker, PulsesBetweenNineAndTwelve)
{
    // acos(0) is pi/2, so quarter is pi/8, a quarter of one pulse. The expected values fit 10.5 +
    // 1.5 sin(4T): the middle at 0, the peak of 12 after one quarter, the middle again after two
    // and the low of 9 after three. The sine of a rounded pi is not exactly 0, hence the
    // tolerance.
    const double quarter = std::acos(0.0) / 4; // 4T = pi/2
    const struct {
        double time;
        float expected;
    } cases[] = {{0.0, 10.5f}, {quarter, 12.0f}, {3 * quarter, 9.0f}, {2 * quarter, 10.5f}};
    for (const auto& c : cases) EXPECT_NEAR(current_marker_half(c.time), c.expected, 1e-5f) << "T " << c.time;
}

TEST(PercentText, TruncatesAndIsAbsentWithoutAFraction)
{
    // Truncating keeps "100%" for a fraction that has really reached 1. A negative fraction means
    // there is none; -1e-9 shows that the sign is tested before truncating, which would otherwise
    // make it "0%".
    const struct {
        double fraction;
        const char* expected;
    } cases[] = {
        {0.999, "99%"}, {1.0, "100%"}, {0.0, "0%"}, {0.5, "50%"}, {0.0099, "0%"},
        {0.01, "1%"},   {-1.0, ""},    {-0.5, ""},  {-1e-9, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(percent_text(c.fraction), c.expected) << c.fraction;
}

// Many steps: a window around the current one, the rest counted above and below; the slots never overlap.
TEST(RailWindow, AllStepsOrAWindowAroundTheCurrentOne)
{
    // 14 steps get 442 / 14 = 31.6 px each, above the least pitch of 30, so all are shown. 20
    // steps would get 22.1, so a window of 12 is used, with two more slots for the counts. At step
    // 100 of 256 it starts 6 earlier, at 94, leaving 256 - 94 - 12 = 150 after it. Near the end it
    // stops at 244 so that it stays full.
    const float top = 134.0f;
    const float bottom = 636.0f; // 502 px: 442 for the steps at scale 1
    const struct {
        int steps;
        int current;
        int first;
        int shown;
        int before;
        int after;
    } cases[] = {
        {6, 2, 0, 6, 0, 0},      {14, 0, 0, 14, 0, 0},     {0, 0, 0, 0, 0, 0},
        {256, -1, 0, 12, 0, 244}, {256, 0, 0, 12, 0, 244},  {256, 100, 94, 12, 94, 150},
        {256, 255, 244, 12, 244, 0}, {256, 256, 244, 12, 244, 0}, {20, 19, 8, 12, 8, 0},
    };
    for (const auto& c : cases) {
        const RailWindow window = rail_window(c.steps, c.current, top, bottom, 1.0f);
        const std::string what = std::to_string(c.steps) + " steps at " + std::to_string(c.current);
        EXPECT_EQ(window.first, c.first) << what;
        EXPECT_EQ(window.shown, c.shown) << what;
        EXPECT_EQ(window.hidden_before, c.before) << what;
        EXPECT_EQ(window.hidden_after, c.after) << what;
        // An empty rail has no slots, so neither the pitch nor the last slot can be judged.
        if (c.steps == 0) continue;
        EXPECT_GE(window.pitch, 30.0f) << what << ": labels 20 px high never touch";
        // Both count slots are reckoned in whenever the rail is windowed, even at an end where one
        // of the counts is 0. The 10 added below is half the height of a 20 px label, so the whole
        // last label has to fit, not only its centre.
        const int slots = window.shown + (window.windowed ? 2 : 0);
        EXPECT_LE(step_centre_y(top, slots - 1, window.pitch, 1.0f) + 10.0f, bottom) << what << ": inside the card";
        // -1 and an index past the last step name no step that the window would have to contain.
        if (c.current >= 0 && c.current < c.steps) {
            EXPECT_GE(c.current, window.first) << what;
            EXPECT_LT(c.current, window.first + window.shown) << what;
        }
    }
}

// One model with the texts expected in the three columns of the panel, from left to right.
struct StatsCase {
    const char* name;
    ProgressModel model;
    StatusFallbacks fallbacks;
    // Expected label and value per column; an empty label means the column is not shown.
    const char* labels[3];
    // Not compared where the label of the same column is empty.
    const char* values[3];
};

// Takes the model by value and returns the changed copy, so calls can be nested. started is true
// unless said otherwise, even with current -1: a build may have started without having reached its
// first step.
ProgressModel at_step(ProgressModel model, int32_t current, bool started = true)
{
    model.current_step = current;
    model.started = started;
    return model;
}

// Puts the build at the compile step with its counts. A total of 0 stands for a total not known
// yet, and a negative eta for no estimate.
ProgressModel compiling(int32_t done, int32_t total, double eta)
{
    ProgressModel model = at_step(six_step_model(), 4);
    model.step.done_count = done;
    model.step.total_count = total;
    model.step.eta_seconds = eta;
    model.step.status_text = "Compiling";
    return model;
}

ProgressModel with_status(ProgressModel model, const char* text)
{
    model.step.status_text = std::string(text); // assigning the char* trips gcc 12's false -Wrestrict on mingw
    return model;
}

TEST(PanelStatistics, ShowsWhatTheStateCallsFor)
{
    // The counts and the time left replace the status only when the current step's id is exactly
    // "compile" and a total is known; with total 0 even an eta of 120 stays hidden. "THIS STEP" is
    // the index plus one, held at the number of steps: index 1 of a single step still reads "step
    // 1 of 1". It is "-" before the first step or without any steps.
    const StatsCase cases[] = {
        {"monitor before the start event",
         ProgressModel{},
         monitor_fallbacks,
         {"STATUS", "", "THIS STEP"},
         {"Waiting...", "", "-"}},
        {"setup before the start event",
         at_step(six_step_model(), -1, false),
         setup_fallbacks,
         {"STATUS", "", "THIS STEP"},
         {"Starting...", "", "-"}},
        {"started, no status text",
         at_step(six_step_model(), 0),
         monitor_fallbacks,
         {"STATUS", "", "THIS STEP"},
         {"Working...", "", "step 1 of 6"}},
        {"started, no step yet",
         at_step(six_step_model(), -1),
         setup_fallbacks,
         {"STATUS", "", "THIS STEP"},
         {"Working...", "", "-"}},
        {"status text wins over the fallback",
         with_status(at_step(six_step_model(), 2), "Unpacking"),
         monitor_fallbacks,
         {"STATUS", "", "THIS STEP"},
         {"Unpacking", "", "step 3 of 6"}},
        {"compile step without a total",
         compiling(0, 0, 120),
         monitor_fallbacks,
         {"STATUS", "", "THIS STEP"},
         {"Compiling", "", "step 5 of 6"}},
        {"compile step, no estimate yet",
         compiling(30, 120, -1),
         monitor_fallbacks,
         {"BUILD STEPS", "TIME LEFT", "THIS STEP"},
         {"30 of 120", "estimating...", "step 5 of 6"}},
        {"compile step, under a minute",
         compiling(119, 120, 59.99),
         setup_fallbacks,
         {"BUILD STEPS", "TIME LEFT", "THIS STEP"},
         {"119 of 120", "under a minute", "step 5 of 6"}},
        {"compile step, long estimate",
         compiling(1, 4000, 3660),
         monitor_fallbacks,
         {"BUILD STEPS", "TIME LEFT", "THIS STEP"},
         {"1 of 4,000", "about 1\u00A0h\u00A001\u00A0min", "step 5 of 6"}},
        {"an id that only looks like compile",
         with_status(at_step(model_with_steps({"Compile"}), 0), "x"),
         monitor_fallbacks,
         {"STATUS", "", "THIS STEP"},
         {"x", "", "step 1 of 1"}},
        {"past the last step (done, its end not judged yet)",
         with_status(at_step(model_with_steps({"only"}), 1), "x"),
         setup_fallbacks,
         {"STATUS", "", "THIS STEP"},
         {"x", "", "step 1 of 1"}},
        {"a step index without steps",
         with_status(at_step(ProgressModel{}, 0), "x"),
         setup_fallbacks,
         {"STATUS", "", "THIS STEP"},
         {"x", "", "-"}},
    };
    for (const StatsCase& c : cases) {
        const PanelStatistics stats = panel_statistics(c.model, c.fallbacks);
        for (std::size_t i = 0; i < 3; ++i) {
            const bool shown = c.labels[i][0] != '\0';
            EXPECT_EQ(stats[i].shown, shown) << c.name << ", column " << i;
            // A column wrongly shown or hidden has already failed above, so its texts are not
            // compared as well.
            if (!shown || !stats[i].shown) continue;
            EXPECT_STREQ(stats[i].label, c.labels[i]) << c.name << ", column " << i;
            EXPECT_EQ(stats[i].value, c.values[i]) << c.name << ", column " << i;
        }
    }
}

TEST(CompiledList, BelongsToTheCompileStepWhateverTheTotal)
{
    // The list depends on the step alone, unlike the statistics, which also need a total. Index 6
    // is one past the last of the six steps, so it must not be used to look up an id.
    const struct {
        const char* name;
        ProgressModel model;
        bool expected;
    } cases[] = {
        {"compile step, total 0", compiling(0, 0, -1), true},
        {"compile step with counts", compiling(3, 10, 100), true},
        {"another step", at_step(six_step_model(), 3), false},
        {"no current step", at_step(six_step_model(), -1), false},
        {"after the last step", at_step(six_step_model(), 6), false},
    };
    for (const auto& c : cases) EXPECT_EQ(shows_compiled_list(c.model), c.expected) << c.name;
}

TEST(CompiledList, RowsStopAboveTheCardBottom)
{
    // K = 1: fs = 20; row r's top is y3 + 24 + 25 r, i.e. 324, 349, 374, 399, 424, 449 for y3 = 300; a row is drawn
    // while its top is above card_bottom - 30.
    const struct {
        // With the card bottom at 429.5 the limit is 399.5, and the tops 324, 349, 374 and 399 lie
        // above it: 4 rows. One pixel less puts the limit at 398.5 and drops the row at 399.
        int files;
        float card_bottom;
        int expected;
    } cases[] = {
        {6, 1000.0f, 6},                 // room for all
        {3, 1000.0f, 3},                 // only as many as there are
        {0, 1000.0f, 0}, {6, 429.5f, 4}, // row 3's top 399 is above 399.5
        {6, 428.5f, 3},                  // and not above 398.5
        {6, 354.5f, 1},                  // the first row needs the same room
        {6, 353.5f, 0},  {6, 100.0f, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compiled_rows_shown(c.files, 300.0f, c.card_bottom, 1.0f), c.expected)
            << c.files << " files, card bottom " << c.card_bottom;
    }
    // A row whose top is exactly at the limit is not drawn ("above" is strict).
    EXPECT_EQ(compiled_rows_shown(6, 300.0f, compiled_row_top(300.0f, 3, 1.0f) + 30.0f, 1.0f), 3);
}

TEST(CompiledList, RowPositionsFollowTheScale)
{
    // In the last case K is 2 and fs therefore 40: the first row lies 1.2 x 40 = 48 below y3 and
    // each further row 1.25 x 40 = 50 lower, so row 2 is at 248. y3 itself is not scaled.
    const struct {
        float y3;
        int row;
        float scale;
        float expected; // y3 + 1.2 fs + r x 1.25 fs
    } cases[] = {
        {300.0f, 0, 1.0f, 324.0f},
        {300.0f, 5, 1.0f, 449.0f},
        {100.0f, 2, 2.0f, 100.0f + 48.0f + 100.0f},
    };
    // 1.2 has no exact binary form, so the positions are compared with a tolerance.
    for (const auto& c : cases)
        EXPECT_NEAR(compiled_row_top(c.y3, c.row, c.scale), c.expected, 1e-3f) << "row " << c.row;
}

} // namespace
