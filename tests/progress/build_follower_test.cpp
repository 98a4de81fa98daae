// Following a build the one way both modes do: the read rhythm, the reset, the end edge, reading past the budget
// once the writer has ended, and the texts drawn from the model.
#include "progress/build_follower.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

const std::string start_line =
    R"({"type":"start","t":1000,"steps":[{"id":"a","label":"First"},{"id":"b","label":"Second"}]})"
    "\n";
const std::string done_line = R"({"type":"done","t":1060})"
                              "\n";

void append(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

class FollowerTest : public ::testing::Test {
protected:
    void SetUp() override { reset_follower(follower, utf8(events)); }

    TempFolder temp;
    fs::path events = temp.path / "events.jsonl";
    BuildFollower follower;
};

TEST_F(FollowerTest, ReadsAtMostFourTimesASecond)
{
    append(events, start_line);
    EXPECT_TRUE(follow_build(follower, 10.0));
    EXPECT_TRUE(follower.model.started);
    append(events, done_line);
    EXPECT_FALSE(follow_build(follower, 10.1)) << "not due yet";
    EXPECT_EQ(follower.model.state, BuildState::Running);
    EXPECT_TRUE(follow_build(follower, 10.25));
    EXPECT_EQ(follower.model.state, BuildState::Done);
}

// A new run after an overlong line must not lose its first event: the reset forgets the half-read line too.
TEST_F(FollowerTest, AResetForgetsAnOverlongLineInProgress)
{
    {
        std::ofstream out(events, std::ios::binary);
        const std::string chunk(std::size_t{1} << 20, 'x');
        for (std::size_t written = 0; written <= event_line_limit; written += chunk.size()) out << chunk;
    }
    follow_build(follower, 0.0);
    ASSERT_TRUE(follower.reader.dropping_line) << "inside the overlong line";

    fs::remove(events);
    append(events, start_line);
    ProgressModel fresh;
    fresh.steps = {{"x", "Default"}};
    reset_follower(follower, utf8(events), fresh);
    EXPECT_EQ(follower.model, fresh);
    follow_build(follower, 100.0);
    EXPECT_TRUE(follower.model.started) << "the first event of the new run was applied";
    EXPECT_EQ(follower.model.steps.size(), 2u);
}

TEST_F(FollowerTest, ReadsToTheEndPastTheBudgetOnceTheWriterHasEnded)
{
    // Far more than two reads' budget before the done event: a long run of bytes without a line feed (one overlong
    // line, dropped), then the last words.
    append(events, start_line);
    fs::resize_file(events, fs::file_size(events) + 3 * refresh_budget);
    append(events, "\n" + done_line);
    follow_build(follower, 0.0);
    follow_build(follower, 1.0);
    ASSERT_EQ(follower.model.state, BuildState::Running) << "two reads cannot reach the end";
    follow_to_end(follower);
    EXPECT_EQ(follower.model.state, BuildState::Done);
    EXPECT_TRUE(follower.model.started);
}

TEST(BuildEndEdge, ReportsEachEndOnce)
{
    BuildFollower follower;
    const struct {
        BuildState state;
        bool reported;
    } steps[] = {
        {BuildState::Running, false}, {BuildState::Failed, true},   {BuildState::Failed, false},
        {BuildState::Done, true},     {BuildState::Done, false},    {BuildState::Running, false},
        {BuildState::Running, false}, {BuildState::Vanished, true}, {BuildState::Vanished, false},
    };
    int index = 0;
    for (const auto& step : steps) {
        follower.model.state = step.state;
        EXPECT_EQ(take_build_end(follower), step.reported) << "step " << index++;
    }
    reset_follower(follower, "", ProgressModel{});
    follower.model.state = BuildState::Vanished;
    EXPECT_TRUE(take_build_end(follower)) << "a reset forgets what was reported";
}

// A start time that is no time ("t": 0, before 2000, days ahead) would show "Elapsed  499228\u00A0h": the follower then
// counts from when it saw the start, and the last event is when it last read one.
TEST(BuildClock, AStartThatIsNoTimeIsReplacedByWhenItWasSeen)
{
    const double wall = 1'800'000'000.0;
    const struct {
        double start;
        bool replaced;
    } cases[] = {
        {0.0, true},
        {earliest_event_time - 1.0, true},
        {wall + event_time_lead + 60.0, true},
        {std::nan(""), true},
        {earliest_event_time, false},
        {wall - 3600.0, false},
        {wall + 3600.0, false}, // a clock a little ahead of ours is still a clock
    };
    for (const auto& c : cases) {
        BuildFollower follower;
        follower.model.started = true;
        follower.model.start_time = c.start;
        follower.model.last_event_time = c.start;
        keep_build_clock(follower, wall, true);
        if (!c.replaced) {
            EXPECT_FALSE(follower.own_clock) << c.start;
            EXPECT_EQ(follower.model.start_time, c.start);
            continue;
        }
        EXPECT_EQ(follower.model.start_time, wall) << c.start;
        keep_build_clock(follower, wall + 125.0, true);
        EXPECT_EQ(elapsed_note(follower.model, wall + 130.0), "Elapsed  2\u00A0min") << c.start;
        keep_build_clock(follower, wall + 400.0, false);
        follower.model.state = BuildState::Done;
        EXPECT_EQ(built_in_text(follower.model), "Built in 2\u00A0min.") << "the last read that brought an event";
    }

    // A later start event with a real time takes the build's own clock back.
    BuildFollower follower;
    follower.model.started = true;
    keep_build_clock(follower, wall, true);
    ASSERT_TRUE(follower.own_clock);
    follower.model.start_time = wall + 10.0;
    keep_build_clock(follower, wall + 20.0, true);
    EXPECT_FALSE(follower.own_clock);
    EXPECT_EQ(follower.model.start_time, wall + 10.0);
}

TEST(FollowerTexts, ElapsedNoteFollowsTheClockUntilTheBuildEnds)
{
    ProgressModel model;
    EXPECT_EQ(elapsed_note(model, 500.0), "") << "before the start event";
    EXPECT_EQ(built_in_text(model), "");
    model.started = true;
    model.start_time = 100.0;
    model.last_event_time = 130.0;
    EXPECT_EQ(elapsed_note(model, 400.0), "Elapsed  5\u00A0min");
    EXPECT_EQ(elapsed_note(model, 50.0), "Elapsed  0\u00A0s") << "a clock behind the start";
    for (BuildState ended : {BuildState::Done, BuildState::Failed, BuildState::Vanished}) {
        model.state = ended;
        EXPECT_EQ(elapsed_note(model, 4000.0), "Elapsed  30\u00A0s");
        // Setup's building screen: its process may still run after done or error was read, and the clock runs on.
        EXPECT_EQ(elapsed_note(model, 400.0, ElapsedUntil::Now), "Elapsed  5\u00A0min");
        EXPECT_EQ(elapsed_note(model, 50.0, ElapsedUntil::Now), "Elapsed  0\u00A0s");
    }
    EXPECT_EQ(built_in_text(model), "Built in 30\u00A0s.");
    model.last_event_time = 90.0;
    EXPECT_EQ(built_in_text(model), "Built in 0\u00A0s.") << "a last event before the start";
}

TEST(FollowerTexts, StepLabelOrStarting)
{
    ProgressModel model;
    model.steps = {{"a", "First"}, {"b", "Second"}};
    const struct {
        int32_t current;
        const char* expected;
    } cases[] = {{-1, "Starting"}, {0, "First"}, {1, "Second"}, {2, "Second"}, {7, "Second"}};
    for (const auto& c : cases) {
        model.current_step = c.current;
        EXPECT_EQ(step_label_or_starting(model), c.expected) << "current " << c.current;
    }
    EXPECT_EQ(step_label_or_starting(ProgressModel{}), "Starting");
    ProgressModel done_without_steps;
    done_without_steps.current_step = 0; // a done event with no steps announced
    EXPECT_EQ(step_label_or_starting(done_without_steps), "Starting");
}

} // namespace
