// The demo end to end: a simulated build leaves the stand-in game where the real build leaves the game, and the end
// screen's Play (focused, so Enter presses it) starts it, natively and under Wine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "game_files.hpp"
#include "program_run.hpp"
#include "setup_run.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

constexpr const char* stand_in_title = "Crown Forge Tactics - stand-in";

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
    for (int i = 0; i < 1500 && !fs::exists(game); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(game)) << "the simulated build left no game; its output:\n"
                                  << read_text(folder.setup / "build" / "setup-build.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the ready screen is up, Play focused

    const std::string window = window_id_of("CFT Recomp Setup");
    ASSERT_EQ(shell("xdotool windowfocus --sync " + window + " && xdotool key Return"), 0);
    const std::string game_window = window_id_of(stand_in_title);
    EXPECT_EQ(shell("test -n \"" + game_window + "\""), 0) << "Play started no game";

    // The stand-in closes on a key, as it says.
    shell("xdotool windowfocus --sync " + game_window + " && xdotool key space");
    EXPECT_EQ(shell("for try in $(seq 40); do xdotool search --name '^" + std::string(stand_in_title) +
                    "$' > /dev/null 2>&1 || exit 0; sleep 0.25; done; exit 1"),
              0)
        << "the stand-in game did not close on a key";
    end_command(program);
    fs::remove(settings_file(temp.path / "data"), error);
}

} // namespace
