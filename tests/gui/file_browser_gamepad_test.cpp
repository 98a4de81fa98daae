// The in-app file browser with a gamepad: the real window, frame loop and UI library under Xvfb, driven through SDL's
// virtual joystick as a controller would (D-pad, A, B); the choice reaches the picker mailbox and is saved as a native
// dialog's would be.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "game_files.hpp"
#include "inprocess_setup.hpp"
#include "setup/pickers/pickers.hpp"
#include "setup/choices/settings.hpp"
#include "setup/setup_mode.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

class GamepadBrowser : public SetupInProcess {
protected:
    void SetUp() override
    {
        SetupInProcess::SetUp();
        SDL_VirtualJoystickDesc desc;
        SDL_INIT_INTERFACE(&desc);
        desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
        desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
        desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
        desc.name = "Test gamepad";
        const SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
        ASSERT_NE(id, 0u) << SDL_GetError();
        pad = SDL_OpenJoystick(id);
        ASSERT_NE(pad, nullptr) << SDL_GetError();
        state.pickers.in_app_browser = true;
        start_loop(10); // the backend has found the gamepad
    }
    void TearDown() override
    {
        if (looping) finish_ui(loop, state);
        looping = false;
        if (pad != nullptr) SDL_CloseJoystick(pad);
        SetupInProcess::TearDown();
    }
    void press(SDL_GamepadButton button)
    {
        SDL_SetJoystickVirtualButton(pad, button, true);
        turns(3);
        SDL_SetJoystickVirtualButton(pad, button, false);
        turns(3);
    }

    SDL_Joystick* pad = nullptr;
};

TEST_F(GamepadBrowser, DpadAndAChooseAFileBGoesUp)
{
    const fs::path dump = temp.path / "dump";
    write_package(dump / "base.nsp", us_base);
    write_package(dump / "update.nsp", us_update);
    write_file(dump / "notes.txt", "not offered\n");
    write_package(dump / "sub" / "old.nsp", us_base);
    state.choices.base = utf8(dump / "sub" / "old.nsp"); // the browser opens beside the chosen base game

    open_picker(state.pickers, state.choices, state.places.setup_folder, app.window, PickerKind::BaseGamePicker);
    turns(3);
    ASSERT_TRUE(state.pickers.browser.open);
    EXPECT_EQ(fs::path(state.pickers.browser.folder), dump / "sub");

    press(SDL_GAMEPAD_BUTTON_EAST); // B: up
    ASSERT_EQ(fs::path(state.pickers.browser.folder), dump);
    ASSERT_EQ(state.pickers.browser.entries.size(), 3u) << "sub/, base.nsp, update.nsp";
    press(SDL_GAMEPAD_BUTTON_DPAD_DOWN); // from sub/ to base.nsp
    press(SDL_GAMEPAD_BUTTON_DPAD_DOWN); // to update.nsp
    press(SDL_GAMEPAD_BUTTON_DPAD_UP);   // back to base.nsp
    press(SDL_GAMEPAD_BUTTON_SOUTH);     // A: choose
    EXPECT_FALSE(state.pickers.browser.open);
    EXPECT_EQ(from_utf8(state.choices.base), dump / "base.nsp");
    EXPECT_EQ(choices_from_ini(read_ini(state.places.settings_path)).base, state.choices.base) << "saved as a dialog's choice";
}

TEST_F(GamepadBrowser, AOpensAFolderAndBAtTheTopCancels)
{
    const fs::path dump = temp.path / "dump";
    write_package(dump / "DLC" / "dlc.nsp", us_dlc);
    write_keys(dump / "prod.keys");
    state.choices.base = utf8(dump / "base.nsp");

    open_picker(state.pickers, state.choices, state.places.setup_folder, app.window, PickerKind::KeysPicker);
    turns(3);
    ASSERT_EQ(state.pickers.browser.entries.size(), 2u) << "DLC/, prod.keys";
    press(SDL_GAMEPAD_BUTTON_SOUTH); // A on DLC/: opens it
    EXPECT_EQ(fs::path(state.pickers.browser.folder), dump / "DLC");
    EXPECT_TRUE(state.pickers.browser.entries.empty()) << "no keys file in there";

    // B up to the top of the file system, and once more: cancelled, nothing chosen or saved.
    for (int i = 0; i < 64 && state.pickers.browser.open; ++i) press(SDL_GAMEPAD_BUTTON_EAST);
    EXPECT_FALSE(state.pickers.browser.open);
    EXPECT_EQ(state.choices.keys, "");
    EXPECT_FALSE(fs::exists(from_utf8(state.places.settings_path)));
}

} // namespace
