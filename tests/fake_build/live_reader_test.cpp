// cft-fake-build writes a whole build while a real EventReader follows the file, as both modes do.

#include <gtest/gtest.h>

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_platform.h>
#include <SDL3/SDL_process.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <string>

#include "progress/events.hpp"

namespace {

std::string fake_build_path()
{
    std::string path = CFT_FAKE_BUILD_EXE;
    if (SDL_strcmp(SDL_GetPlatform(), "Windows") == 0) std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

TEST(LiveEventReader, FollowsAFakeBuildFromStartToDone)
{
    char* cwd = SDL_GetCurrentDirectory();
    const std::string events = std::string(cwd ? cwd : "") + "live-reader-events.jsonl";
    SDL_free(cwd);
    SDL_RemovePath(events.c_str());

    SDL_Environment* env = SDL_CreateEnvironment(true);
    SDL_SetEnvironmentVariable(env, "CFT_EVENTS", events.c_str(), true);
    SDL_SetEnvironmentVariable(env, "CFT_FAKE_SPEED", "10", true);
    SDL_SetEnvironmentVariable(env, "CFT_FAKE_UNITS", "150", true);
    SDL_UnsetEnvironmentVariable(env, "CFT_FAKE_SCENARIO");
    const std::string program = fake_build_path();
    const char* args[] = {program.c_str(), nullptr};
    SDL_PropertiesID props = SDL_CreateProperties();
    SDL_SetPointerProperty(props, SDL_PROP_PROCESS_CREATE_ARGS_POINTER, args);
    SDL_SetPointerProperty(props, SDL_PROP_PROCESS_CREATE_ENVIRONMENT_POINTER, env);
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDOUT_NUMBER, SDL_PROCESS_STDIO_NULL);
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDERR_NUMBER, SDL_PROCESS_STDIO_NULL);
    SDL_Process* build = SDL_CreateProcessWithProperties(props);
    SDL_DestroyProperties(props);
    SDL_DestroyEnvironment(env);
    ASSERT_NE(build, nullptr) << SDL_GetError();

    // Read while it writes, a little faster than the screens do, and watch what a user would see.
    EventReader reader{events};
    ProgressModel live;
    int refreshes = 0;
    int highest_step = -1;
    bool step_went_back = false;
    bool saw_counts = false;
    bool saw_files = false;
    int exit_code = -1;
    const Uint64 deadline = SDL_GetTicks() + 120000;
    while (!SDL_WaitProcess(build, false, &exit_code) && SDL_GetTicks() < deadline) {
        refresh(reader, live);
        ++refreshes;
        if (live.current_step < highest_step && live.state == BuildState::Running) step_went_back = true;
        highest_step = std::max(highest_step, live.current_step);
        const BuildStep* step = current_step_of(live);
        if (step && step->id == "compile" && live.total_count > 0) saw_counts = true;
        if (!live.recent_files.empty()) saw_files = true;
        SDL_Delay(20);
    }
    if (SDL_GetTicks() >= deadline) SDL_KillProcess(build, true);
    SDL_WaitProcess(build, true, &exit_code);
    SDL_DestroyProcess(build);
    refresh(reader, live); // the last events, written just before the exit

    EXPECT_EQ(exit_code, 0);
    EXPECT_GT(refreshes, 5) << "the build ended before it could be followed";
    EXPECT_FALSE(step_went_back);
    EXPECT_TRUE(saw_counts) << "never saw the compile step's counts";
    EXPECT_TRUE(saw_files) << "never saw a compiled file name";
    EXPECT_TRUE(live.started);
    EXPECT_EQ(live.state, BuildState::Done);
    EXPECT_EQ(live.current_step, static_cast<int32_t>(live.steps.size()));
    EXPECT_EQ(live.steps.size(), 6u);
    EXPECT_NE(live.play_path.find("cft.exe"), std::string::npos) << live.play_path;
    EXPECT_TRUE(reader.pending_bytes.empty());

    // Following the file in pieces gives what reading it whole gives.
    EventReader whole_reader{events};
    ProgressModel whole;
    refresh(whole_reader, whole);
    EXPECT_TRUE(whole == live);
    EXPECT_EQ(whole_reader.read_offset, reader.read_offset);
    SDL_RemovePath(events.c_str());
}

} // namespace
