// cft-fake-build writes a whole build while a real EventReader follows the file, as both modes do.

#include <gtest/gtest.h>

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_platform.h>
#include <SDL3/SDL_stdinc.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "platform/child_process.hpp"
#include "progress/events.hpp"
#include "wait_until.hpp"

namespace {

std::string fake_build_path()
{
    std::string path = CFT_FAKE_BUILD_EXE;
    // On Windows the path is turned to backslashes before it is used to start the program;
    // elsewhere it stays as the build gave it.
    if (SDL_strcmp(SDL_GetPlatform(), "Windows") == 0) std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

TEST(LiveEventReader, FollowsAFakeBuildFromStartToDone)
{
    char* cwd = SDL_GetCurrentDirectory();
    const std::string events = std::string(cwd ? cwd : "") + "live-reader-events.jsonl";
    SDL_free(cwd);
    // The build appends to the file, so events left by a run that was cut short would be read as
    // part of this one.
    SDL_RemovePath(events.c_str());

    ChildLaunch launch;
    launch.program = fake_build_path();
    // The empty scenario entry keeps a variable from the tester's own environment from replacing
    // the default build. The speed and the unit count make the run short, but still long enough to
    // be followed.
    launch.environment = {{"CFT_EVENTS", events},
                          {"CFT_FAKE_SPEED", "10"},
                          {"CFT_FAKE_UNITS", "150"},
                          {"CFT_FAKE_SCENARIO", std::nullopt}};
    launch.output = ChildStream::Discard;
    launch.error = ChildStream::Discard;
    ChildProcess* build = start_child(launch).process;
    ASSERT_NE(build, nullptr);

    // Read while it writes, a little faster than the screens do, and watch what a user would see.
    EventReader reader{events};
    ProgressModel live;
    int refreshes = 0;
    int highest_step = -1;
    bool step_went_back = false;
    bool saw_counts = false;
    bool saw_files = false;
    std::optional<int> exit_code;
    const bool ended = fixtures::wait_until(
        [&] {
            // The assignment is intended: the optional tests true as soon as it holds a code, also
            // when that code is 0.
            if ((exit_code = child_exit_code(build))) return true;
            refresh(reader, live);
            ++refreshes;
            // highest_step begins at -1, so the first refresh does not count as a step back.
            if (live.current_step < highest_step && live.state == BuildState::Running) step_went_back = true;
            highest_step = std::max(highest_step, live.current_step);
            const BuildStep* step = current_step_of(live);
            if (step && step->id == "compile" && live.step.total_count > 0) saw_counts = true;
            if (!live.step.recent_files.empty()) saw_files = true;
            return false;
        },
        2 * fixtures::wait_limit, "the simulated build to end", std::chrono::milliseconds(20));
    EXPECT_TRUE(ended);
    // On a timeout the build and whatever it started are killed and waited for, while the process
    // handle is still valid.
    if (!ended) {
        kill_child_tree(build);
        exit_code = wait_child(build, fixtures::wait_limit_ms);
    }
    release_child(build);
    // The loop returns as soon as it sees the exit, without refreshing again, so "done" may still
    // be unread here.
    refresh(reader, live); // the last events, written just before the exit

    EXPECT_EQ(exit_code, std::optional<int>(0));
    EXPECT_GT(refreshes, 5) << "the build ended before it could be followed";
    EXPECT_FALSE(step_went_back);
    EXPECT_TRUE(saw_counts) << "never saw the compile step's counts";
    EXPECT_TRUE(saw_files) << "never saw a compiled file name";
    EXPECT_TRUE(live.started);
    EXPECT_EQ(live.state, BuildState::Done);
    // A finished build points one past its last step: 6 for the six steps with indexes 0 to 5.
    EXPECT_EQ(live.current_step, static_cast<int32_t>(live.steps.size()));
    EXPECT_EQ(live.steps.size(), 6u);
    EXPECT_NE(live.play_path.find("cft.exe"), std::string::npos) << live.play_path;
    // Bytes left here would mean a last line without its line feed.
    EXPECT_TRUE(reader.pending_bytes.empty());

    // Following the file in pieces gives what reading it whole gives.
    EventReader whole_reader{events};
    ProgressModel whole;
    refresh(whole_reader, whole);
    // Compares the whole model, so a line lost or counted twice at the border between two reads
    // would show.
    EXPECT_TRUE(whole == live);
    EXPECT_EQ(whole_reader.read_offset, reader.read_offset);
    SDL_RemovePath(events.c_str());
}

} // namespace
