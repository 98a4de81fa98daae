// The monitor's polling rules: when it reads, when it looks at the process, when a build counts as vanished.
#include "monitor/monitor.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "test_files.hpp"

namespace fs = std::filesystem;

namespace {

// The fake process check: counts its calls and may append a line to the events file first, as a build that
// writes its last event and exits in the same instant.
struct FakeProcess {
    bool running = true;
    int checks = 0;
    // Empty means nothing is appended. Otherwise the text is written again on each check, not just
    // on the first.
    std::string last_words;
    fs::path events;
};
// One shared object, because the poll passes its check function only a pid. SetUp replaces it, so
// no count or text leaks from one test into the next.
FakeProcess fake;

// Writes before it answers: a poll that is told the process is gone finds the last words already
// in the file. The temporary stream closes at the end of its statement, so nothing stays in a
// buffer.
bool fake_is_running(int32_t)
{
    ++fake.checks;
    if (!fake.last_words.empty()) std::ofstream(fake.events, std::ios::app) << fake.last_words;
    return fake.running;
}

class MonitorPollTest : public ::testing::Test {
protected:
    // The events file does not exist until the first append. The pid only has to be positive for
    // the watch to run; fake_is_running ignores its value.
    void SetUp() override
    {
        events = temp.path / "events.jsonl";
        fake = FakeProcess{};
        fake.events = events;
        state = make_monitor_state(events.string(), 4242);
    }
    void append(const std::string& lines) { std::ofstream(events, std::ios::app) << lines; }

    fixtures::TempFolder temp;
    fs::path events;
    MonitorState state;
};

// Step "b" is second in this list, so a step event with that id gives current_step 1. The final
// newline completes the line.
const std::string start_line =
    R"({"type":"start","t":100,"log":"C:\\b\\log.txt","steps":[{"id":"a","label":"Alpha"},{"id":"b","label":"Beta"}]})"
    "\n";

// The times trace the limit: 10.0 reads, 10.1 is too early, and 10.25 is exactly 0.25 s after the
// first read. Both ends are exact in binary, so no rounding decides the result.
TEST_F(MonitorPollTest, ReadsAtMostFourTimesASecond)
{
    append(start_line);
    EXPECT_FALSE(poll_monitor_at(state, 10.0, fake_is_running));
    EXPECT_TRUE(state.follower.model.started);
    append(R"({"type":"step","id":"b","t":101})"
           "\n");
    poll_monitor_at(state, 10.1, fake_is_running);
    EXPECT_EQ(state.follower.model.current_step, -1) << "read again before 0.25 s passed";
    poll_monitor_at(state, 10.25, fake_is_running);
    EXPECT_EQ(state.follower.model.current_step, 1);
}

TEST_F(MonitorPollTest, ProcessIsWatchedOnlyAfterTheStartAndEveryTwoSeconds)
{
    // The process counts as gone from the beginning, so a check made before the start event would
    // turn the state to Vanished.
    fake.running = false;
    poll_monitor_at(state, 0.0, fake_is_running);
    EXPECT_EQ(fake.checks, 0) << "no start event yet";
    EXPECT_EQ(state.follower.model.state, BuildState::Running);

    fake.running = true;
    append(start_line);
    poll_monitor_at(state, 0.25, fake_is_running);
    EXPECT_EQ(fake.checks, 1);
    // Seven polls, from 0.5 to 2.0. The last is 1.75 s after the check at 0.25; the poll at 2.25
    // is exactly two seconds after it.
    for (double now = 0.5; now < 2.25; now += 0.25) poll_monitor_at(state, now, fake_is_running);
    EXPECT_EQ(fake.checks, 1) << "looked again before two seconds";
    poll_monitor_at(state, 2.25, fake_is_running);
    EXPECT_EQ(fake.checks, 2);
}

TEST_F(MonitorPollTest, GoneProcessWithoutFinalEventIsVanished)
{
    append(start_line + R"({"type":"step","id":"b","t":101})"
                        "\n");
    fake.running = false;
    // Cleared by hand, so that finding it true below proves the poll set it again.
    state.focus_pending = false;
    EXPECT_TRUE(poll_monitor_at(state, 1.0, fake_is_running)) << "the window flashes";
    EXPECT_EQ(state.follower.model.state, BuildState::Vanished);
    EXPECT_EQ(state.follower.model.current_step, 1);
    EXPECT_TRUE(state.focus_pending);
}

TEST_F(MonitorPollTest, DoneWrittenJustBeforeExitIsReadByTheExtraRefresh)
{
    append(start_line);
    fake.running = false;
    fake.last_words = R"({"type":"done","t":130,"play":"C:\\g\\cft.exe","folder":"C:\\g"})"
                      "\n";
    // One poll does it all: it reads the start, the check appends the done event and answers
    // false, and another read finds that event before Vanished is decided.
    EXPECT_TRUE(poll_monitor_at(state, 1.0, fake_is_running));
    EXPECT_EQ(state.follower.model.state, BuildState::Done);
    EXPECT_EQ(state.follower.model.play_path, "C:\\g\\cft.exe");
}

TEST_F(MonitorPollTest, LastWordsBeyondOneReadStillDecide)
{
    append(start_line);
    // A process that still runs uses up the check at 0.0, so the next one falls due at 2.0, after
    // the file has grown.
    ASSERT_FALSE(poll_monitor_at(state, 0.0, [](int32_t) { return true; }));
    // The process is gone, and before its done event it left more than one read takes.
    fs::resize_file(events, fs::file_size(events) + 3 * refresh_budget);
    // resize_file pads with zero bytes and no line end. The leading newline closes that padding,
    // so the done event stands on a line of its own.
    append("\n" R"({"type":"done","t":130})"
           "\n");
    fake.running = false;
    EXPECT_TRUE(poll_monitor_at(state, 2.0, fake_is_running));
    EXPECT_EQ(state.follower.model.state, BuildState::Done) << "not Vanished";
}

TEST_F(MonitorPollTest, NoPidMeansNoProcessCheck)
{
    for (int32_t pid : {0, -5}) {
        state = make_monitor_state(events.string(), pid);
        // The new state reads from the beginning, so the file of the round before must go first.
        fs::remove(events);
        append(start_line);
        fake.running = false;
        fake.checks = 0;
        // Forty polls over almost ten seconds, long enough for several checks at one every two
        // seconds. With running false, a single check would show as Vanished.
        for (double now = 0; now < 10; now += 0.25) poll_monitor_at(state, now, fake_is_running);
        EXPECT_EQ(fake.checks, 0) << pid;
        EXPECT_EQ(state.follower.model.state, BuildState::Running) << pid;
    }
}

TEST_F(MonitorPollTest, FinalStatesFlashOnEveryChangeAndStopTheProcessCheck)
{
    append(start_line + R"({"type":"error","t":110,"text":"disk full"})"
                        "\n");
    // Start and error arrive in the same read, so the build has already ended when the process
    // check would be due.
    EXPECT_TRUE(poll_monitor_at(state, 0.0, fake_is_running));
    EXPECT_EQ(state.follower.model.state, BuildState::Failed);
    EXPECT_EQ(fake.checks, 0) << "an ended build is not watched";

    state.focus_pending = false;
    EXPECT_FALSE(poll_monitor_at(state, 0.25, fake_is_running)) << "nothing changed";
    EXPECT_FALSE(state.focus_pending);

    append(R"({"type":"done","t":120})"
           "\n");
    EXPECT_TRUE(poll_monitor_at(state, 0.5, fake_is_running)) << "Failed to Done flashes again";
    EXPECT_EQ(state.follower.model.state, BuildState::Done);
    EXPECT_TRUE(state.focus_pending);

    // A new run in the same file: running again, watched again, no flash for the return to Running.
    state.focus_pending = false;
    append(start_line);
    EXPECT_FALSE(poll_monitor_at(state, 0.75, fake_is_running));
    EXPECT_EQ(state.follower.model.state, BuildState::Running);
    // The first and only check of this test: the return to Running starts the watch again, and the
    // fake answers that the process runs.
    EXPECT_EQ(fake.checks, 1);
}

TEST(MonitorTexts, FooterTellsWhetherClosingMatters)
{
    ProgressModel model;
    EXPECT_STREQ(monitor_footer(model),
                 "Closing this window does not stop the build. Every detail is in its terminal window.");
    for (BuildState ended : {BuildState::Done, BuildState::Failed, BuildState::Vanished}) {
        model.state = ended;
        EXPECT_STREQ(monitor_footer(model), "You can close this window.");
    }
}

} // namespace
