// A close request outside a build ends the program in the turn it arrives: nothing more is drawn, and a click in the
// same batch of events does nothing.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include "game_files.hpp"
#include "inprocess_setup.hpp"
#include "screen_layout.hpp"

using namespace fixtures;

namespace {

class CloseRequest : public SetupInProcess {
protected:
    void SetUp() override
    {
        SetupInProcess::SetUp();
        // Ready choices: "Build the game" is enabled. PowerShell is not on the test's PATH, so a start only leaves
        // its notice.
        const auto dump = temp.path / "dump";
        write_package(dump / "base.nsp", us_base);
        write_package(dump / "update.nsp", us_update);
        write_keys(dump / "prod.keys");
        state.choices = {utf8(dump / "base.nsp"), utf8(dump / "update.nsp"), utf8(dump / "prod.keys"), ""};
        start_loop(5);
    }
    void push(SDL_Event event) { ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError(); }
    void click_build()
    {
        const SDL_WindowID window = SDL_GetWindowID(app.window);
        const float x = screen_layout::primary_button_x;
        const float y = screen_layout::files_build_y;
        SDL_Event motion{};
        motion.type = SDL_EVENT_MOUSE_MOTION;
        motion.motion.windowID = window;
        motion.motion.x = x;
        motion.motion.y = y;
        push(motion);
        for (bool down : {true, false}) {
            SDL_Event button{};
            button.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
            button.button.windowID = window;
            button.button.button = SDL_BUTTON_LEFT;
            button.button.down = down;
            button.button.clicks = 1;
            button.button.x = x;
            button.button.y = y;
            push(button);
        }
    }
};

TEST_F(CloseRequest, OutsideABuildNothingIsDrawnOrDone)
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(app.window, &width, &height);
    ASSERT_EQ(width, 1120) << "the layout's places hold at the base size";
    ASSERT_EQ(height, 700);

    // The click alone reaches "Build the game".
    click_build();
    turns(4);
    ASSERT_FALSE(state.notice.text.empty() && state.view.screen == SetupScreen::Files) << "the click missed the button";
    close_build_handles(state.run);
    state.notice = {};
    state.view.screen = SetupScreen::Files;
    turns(2);

    // The same click with a close request in the same batch.
    const int frames = ImGui::GetFrameCount();
    click_build();
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    push(quit);
    EXPECT_FALSE(ui_turn(app, loop, state));
    EXPECT_EQ(ImGui::GetFrameCount(), frames) << "no frame after the close request";
    EXPECT_EQ(state.notice.text, "");
    EXPECT_EQ(state.view.screen, SetupScreen::Files);
}

} // namespace
