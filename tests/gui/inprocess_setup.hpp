#pragma once
// Setup mode's real window, frame loop and UI library inside the test process (under Xvfb), driven a turn at a time.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_window.hpp"
#include "app/launch_options.hpp"
#include "app/ui_loop.hpp"
#include "setup/setup_mode.hpp"
#include "test_files.hpp"

class SetupInProcess : public ::testing::Test {
protected:
    // Opens and shows the window; the loop starts with start_loop, after whatever a test attaches first.
    void SetUp() override
    {
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD | SDL_INIT_EVENTS)) << SDL_GetError();
        ASSERT_TRUE(open_app_window(app, mode_texts(AppMode::Setup), false)) << SDL_GetError();
        show_app_window(app);
        std::filesystem::create_directories(temp.path / "setup"); // as the port's folder is there
        state.places.setup_folder = fixtures::utf8(temp.path / "setup");
        state.places.settings_path = fixtures::utf8(temp.path / "data" / "setup.ini");
    }
    void TearDown() override
    {
        if (looping) finish_ui(loop, state);
        close_app_window(app);
        SDL_Quit();
    }
    void start_loop(int first_turns)
    {
        loop = start_ui(app, LaunchSettings{});
        looping = true;
        turns(first_turns);
    }
    void turns(int count)
    {
        for (int i = 0; i < count; ++i) ASSERT_TRUE(ui_turn(app, loop, state));
    }

    fixtures::TempFolder temp;
    AppWindow app;
    SetupState state;
    UiLoop loop;
    bool looping = false;
};
