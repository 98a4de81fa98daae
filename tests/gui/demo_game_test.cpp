// The demo end to end: a simulated build leaves the stand-in game where the real build leaves the game, and the end
// screen's Play (focused, so Enter presses it) starts it, natively and under Wine.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game_files.hpp"
#include "program_run.hpp"
#include "screen_layout.hpp"
#include "setup_run.hpp"
#include "test_files.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

constexpr const char* stand_in_title = "Crown Forge Tactics - stand-in";

// Whether a grab of the window shows the end screen's primary button, enabled: Play, once the build is done.
bool play_shown(const std::string& window, const fs::path& file)
{
    if (shell("import -window " + window + " 'BMP3:" + file.string() + "'") != 0) return false;
    SDL_Surface* surface = SDL_LoadBMP(file.string().c_str());
    if (surface == nullptr) return false;
    SDL_Color c{};
    SDL_ReadSurfacePixel(surface, screen_layout::primary_button_x, screen_layout::end_primary_y, &c.r, &c.g, &c.b,
                         &c.a);
    SDL_DestroySurface(surface);
    return c.r > 150 && c.g > 100 && c.b < 110 && c.r > c.b + 80;
}

TEST(DemoGameTest, PlayStartsTheGameTheSimulatedBuildLeft)
{
    const char* stand_in = std::getenv("CFT_STAND_IN_GAME");
    if (stand_in == nullptr || !fs::exists(stand_in)) GTEST_SKIP() << "CFT_STAND_IN_GAME names no stand-in game";
    if (shell("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "needs xdotool";
    TempFolder temp;
    std::error_code error;
    fs::remove(settings_file(temp.path / "data"), error); // under Wine, the prefix's choices of an earlier test
    const SetupFolder folder = make_setup_folder(temp.path, true);
    ASSERT_FALSE(install_powershell(temp.path / "bin").empty());
    write_file(temp.path / "built.txt", "start\nstep check\nstep finish\ndone\n");
    ProgramRun run = autobuild_run(folder, temp.path / "built.txt");
    run.env.emplace_back("CFT_FAKE_GAME", seen_by_program(stand_in));

    ChildProcess* program = start_command({}, run);
    ASSERT_NE(program, nullptr);
    const fs::path game = folder.setup / "Jogar no PC" / "cft.exe";
    ASSERT_TRUE(wait_until([&] { return fs::exists(game); }, 2 * wait_limit, "the game the simulated build leaves"))
        << "its output:\n"
        << read_text(folder.setup / "build" / "setup-build.log");
    std::string window;
    ASSERT_TRUE(window_shown("CFT Recomp Setup", window));
    // Play asks for the focus as the ready screen comes up; a key after that screen is drawn finds it there.
    ASSERT_TRUE(wait_until([&] { return play_shown(window, temp.path / "grab.bmp"); }, wait_limit,
                           "the ready screen's Play", std::chrono::milliseconds(200)));

    ASSERT_EQ(shell("xdotool windowfocus --sync " + window + " && xdotool key Return"), 0);
    std::string game_window;
    EXPECT_TRUE(window_shown(stand_in_title, game_window)) << "Play started no game";

    // The stand-in closes on a key, as it says.
    if (!game_window.empty()) {
        EXPECT_EQ(shell("xdotool windowfocus --sync " + game_window + " && xdotool key space"), 0);
        EXPECT_TRUE(wait_until(
            [&] { return shell_output("xdotool search --name '^" + std::string(stand_in_title) + "$'").empty(); },
            wait_limit, "the stand-in game to close on a key", std::chrono::milliseconds(250)));
    }
    end_command(program);
    fs::remove(settings_file(temp.path / "data"), error);
}

} // namespace
