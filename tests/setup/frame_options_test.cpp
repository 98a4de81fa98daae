/*
 * Checks what setup shows around its screens: the header note, footer, alert and taskbar mark, and
 * the values a new state begins with. The tests fill a SetupState by hand and then ask the
 * functions under test what follows from it. The present time is passed in as a number, so elapsed
 * times come out exactly and no build has to run.
 */
#include "setup/setup_mode.hpp"

#include <gtest/gtest.h>

namespace {

TEST(SetupFrameOptions, FollowTheScreen)
{
    const char* idle_footer =
        "No administrator rights needed. Your files are read where they are; nothing of the game is in this program.";
    // The log's place as the system writes paths.
#ifdef _WIN32
    const char* building_footer = "Closing this window stops the build; building again continues where it stopped. "
                                  "Details: build\\setup-build.log";
#else
    const char* building_footer = "Closing this window stops the build; building again continues where it stopped. "
                                  "Details: build/setup-build.log";
#endif
    // The two Building rows differ only in started: until it is set, the header keeps the release
    // instead of a clock. The Ready and Stopped rows have it set too and still show the release,
    // so the clock needs both the Building screen and a started build.
    const struct {
        SetupScreen screen;
        bool started;
        const char* note;
        bool alert;
        const char* footer;
    } cases[] = {
        {SetupScreen::Files, false, "v1.2", false, idle_footer},
        {SetupScreen::Building, false, "v1.2", false, building_footer},
        {SetupScreen::Building, true, "Elapsed  2\u00A0min", false, building_footer},
        {SetupScreen::Ready, true, "v1.2", false, idle_footer},
        {SetupScreen::Stopped, true, "v1.2", true, idle_footer},
    };
    for (const auto& c : cases) {
        SetupState state;
        state.places.release = "v1.2";
        state.view.screen = c.screen;
        state.follower.model.started = c.started;
        state.follower.model.start_time = 1000.0;
        // 1150 - 1000 is 150 seconds, which the started Building row expects as 2 min, the odd 30
        // seconds dropped.
        const FrameOptions options = setup_frame_options(state, 1150.0);
        // A scoped enum has no stream output of its own; as a number it tells in a failure message
        // which screen failed.
        const int screen = static_cast<int>(c.screen);
        EXPECT_EQ(options.header_note, c.note) << screen;
        EXPECT_EQ(options.alert, c.alert) << screen;
        EXPECT_TRUE(options.show_steps) << screen;
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(options.subtitle, "Build the PC version from your own copy of the game");
        EXPECT_EQ(setup_footer(state), c.footer) << screen;
    }
}

TEST(SetupFrameOptions, RunningScreenCountsFromNowAndNeverBelowZero)
{
    SetupState state;
    state.view.screen = SetupScreen::Building;
    state.follower.model.started = true;
    state.follower.model.start_time = 1000.0;
    // A decoy: a clock that stopped at the last event would show 1 s, while 4600 - 1000 gives the
    // full hour expected below.
    state.follower.model.last_event_time = 1001.0;
    // The time is 100 seconds before the start, as after a clock set back; the result is held at
    // zero.
    EXPECT_EQ(setup_frame_options(state, 900.0).header_note, "Elapsed  0\u00A0s");
    EXPECT_EQ(setup_frame_options(state, 4600.0).header_note, "Elapsed  1\u00A0h\u00A000\u00A0min")
        << "now, not the last event";
    // Done or an error read while PowerShell still runs: the screen is still the running one, and so is its clock.
    for (const BuildState read : {BuildState::Done, BuildState::Failed}) {
        state.follower.model.state = read;
        EXPECT_EQ(setup_frame_options(state, 4600.0).header_note, "Elapsed  1\u00A0h\u00A000\u00A0min") << static_cast<int>(read);
    }
}

TEST(SetupTaskbar, ShowsTheBuildOnlyWhileItRunsOrAfterItStopped)
{
    // The same 0.4 gives three different marks, so the screen decides first. Only while building
    // does the fraction matter: a negative one means progress is unknown.
    const struct {
        SetupScreen screen;
        double fraction;
        TaskbarMark mark;
    } cases[] = {
        {SetupScreen::Files, 0.4, TaskbarMark::NoProgress},
        {SetupScreen::Building, -1.0, TaskbarMark::Indeterminate},
        {SetupScreen::Building, 0.4, TaskbarMark::Normal},
        {SetupScreen::Stopped, 0.4, TaskbarMark::Error},
        {SetupScreen::Ready, 1.0, TaskbarMark::NoProgress},
    };
    for (const auto& c : cases) {
        SetupState state;
        state.view.screen = c.screen;
        state.follower.model.step.fraction = c.fraction;
        EXPECT_EQ(mode_taskbar(state).mark, c.mark) << static_cast<int>(c.screen);
    }
}

TEST(SetupState, StartsWithTheDefaultStepsAndDevRelease)
{
    const SetupState state;
    EXPECT_EQ(state.places.release, "dev");
    EXPECT_EQ(state.view.screen, SetupScreen::Files);
    // ASSERT ends the test here on a wrong size, before steps[4] could read past the end.
    ASSERT_EQ(state.follower.model.steps.size(), 6u);
    EXPECT_EQ(state.follower.model.steps[4].id, "compile");
    // Index 0 is a real step, so -1 stands for none.
    EXPECT_EQ(state.follower.model.current_step, -1);
}

} // namespace
