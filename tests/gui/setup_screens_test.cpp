// Setup's screens as a user sees them in the real program: the files screen without and with game files, a failed
// build's stopped screen, and the stop confirmation that a close request during a build opens. Judged by colours at
// the places the layout puts the row markers, the primary buttons and the main card's border (base size 1120 x 700).
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "game_files.hpp"
#include "process_helpers.hpp"
#include "program_run.hpp"
#include "setup_run.hpp"
#include "screen_layout.hpp"
#include "test_files.hpp"
#include "wait_until.hpp"

#ifndef _WIN32
#include <signal.h>
#endif

namespace fs = std::filesystem;
using namespace fixtures;
using namespace screen_layout;

namespace {

struct Shot {
    SDL_Surface* surface = nullptr;
    explicit Shot(const fs::path& path) : surface(SDL_LoadBMP(path.string().c_str())) {}
    ~Shot() { SDL_DestroySurface(surface); }
    SDL_Color at(int x, int y) const
    {
        SDL_Color c{};
        SDL_ReadSurfacePixel(surface, x, y, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
};

bool near(SDL_Color c, int r, int g, int b, int tolerance = 24)
{
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}
bool is_green(SDL_Color c) { return near(c, 0x7E, 0xC9, 0x8C, 16); }
bool is_red(SDL_Color c) { return c.r > 150 && c.g < 110 && c.b < 110; }
bool is_enabled_primary(SDL_Color c) { return c.r > 150 && c.g > 100 && c.b < 110 && c.r > c.b + 80; }
bool border_is_red(const Shot& shot)
{
    for (int x = main_card_left - 1; x <= main_card_left + 1; ++x)
        if (is_red(shot.at(x, 400))) return true;
    return false;
}

class SetupScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(program_under_test().empty());
        std::error_code error;
        fs::remove(settings_file(temp.path / "data"), error); // the prefix's settings must not leak in
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove(settings_file(temp.path / "data"), error);
    }
    ProgramResult shoot(const SetupFolder& folder, std::vector<std::pair<std::string, std::optional<std::string>>> env)
    {
        ProgramRun run = setup_run(folder, temp.path / "shot.bmp");
        run.env.insert(run.env.end(), env.begin(), env.end());
        return run_program(run);
    }
    TempFolder temp;
};

TEST_F(SetupScreensTest, NothingChosenLeavesEveryRowOpenAndTheBuildDisabled)
{
    const SetupFolder folder = make_setup_folder(temp.path, false);
    const ProgramResult result = shoot(folder, {});
    ASSERT_EQ(result.exit_code, 0) << result.stderr_text;
    const Shot shot(temp.path / "shot.bmp");
    ASSERT_NE(shot.surface, nullptr);
    for (const int y : row_marker_y) EXPECT_FALSE(is_green(shot.at(row_marker_x, y))) << "row at " << y;
    EXPECT_FALSE(is_enabled_primary(shot.at(primary_button_x, files_build_y))) << "Build the game is disabled";
    EXPECT_FALSE(border_is_red(shot));
}

TEST_F(SetupScreensTest, AReadyFolderTurnsEveryRowGreenAndEnablesTheBuild)
{
    const SetupFolder folder = make_setup_folder(temp.path, true);
    const ProgramResult result = shoot(folder, {});
    ASSERT_EQ(result.exit_code, 0) << result.stderr_text;
    const Shot shot(temp.path / "shot.bmp");
    ASSERT_NE(shot.surface, nullptr);
    for (const int y : row_marker_y) EXPECT_TRUE(is_green(shot.at(row_marker_x, y))) << "row at " << y;
    EXPECT_TRUE(is_enabled_primary(shot.at(primary_button_x, files_build_y))) << "Build the game is enabled";
    EXPECT_TRUE(near(shot.at(back_to_play_x, files_build_y), 0x11, 0x20, 0x46, 12)) << "no Back to Play yet";

    // A built game (without a record of these choices) adds "Back to Play" beside the build button.
    write_file(folder.setup / "Jogar no PC" / "cft.exe", "MZ");
    ASSERT_EQ(shoot(folder, {}).exit_code, 0);
    const Shot with_game(temp.path / "shot.bmp");
    ASSERT_NE(with_game.surface, nullptr);
    EXPECT_TRUE(near(with_game.at(back_to_play_x, files_build_y), 0x18, 0x2C, 0x5C, 16)) << "Back to Play";
}

TEST_F(SetupScreensTest, AFailedBuildStopsOnARedCard)
{
    const SetupFolder folder = make_setup_folder(temp.path, true);
    ASSERT_FALSE(install_powershell(temp.path / "bin").empty());
    write_file(temp.path / "fail.txt", "start\nstep check\nprint error: the compiler ran out of memory\nexit 1\n");
    const ProgramResult result =
        shoot(folder, {{"CFT_SETUP_AUTOBUILD", "1"}, {"CFT_FAKE_SCENARIO", seen_by_program(temp.path / "fail.txt")}});
    ASSERT_EQ(result.exit_code, 0) << result.stderr_text;
    const Shot shot(temp.path / "shot.bmp");
    ASSERT_NE(shot.surface, nullptr);
    EXPECT_TRUE(border_is_red(shot));
    EXPECT_TRUE(is_enabled_primary(shot.at(primary_button_x, end_primary_y))) << "Build again";
    EXPECT_FALSE(fs::exists(folder.setup / "build" / "setup-built.ini"));
}

TEST_F(SetupScreensTest, ClosingDuringABuildAsksFirstAndStopAndCloseLeavesNothingRunning)
{
    if (shell("command -v xdotool > /dev/null && command -v import > /dev/null") != 0)
        GTEST_SKIP() << "needs xdotool and ImageMagick's import";
    const SetupFolder folder = make_setup_folder(temp.path, true);
    ASSERT_FALSE(install_powershell(temp.path / "bin").empty());
    write_file(temp.path / "hang.txt", "start\nstep compile\nspawn-grandchild\nhang\n");
    ChildProcess* program = start_command({}, autobuild_run(folder, temp.path / "hang.txt"));
    ASSERT_NE(program, nullptr);

    // The build runs once its grandchild has reported (the log is the script's output).
    const fs::path log = folder.setup / "build" / "setup-build.log";
    ASSERT_TRUE(wait_until([&] { return read_text(log).find("grandchild pid") != std::string::npos; }, wait_limit,
                           "the build's grandchild in its log"));
    if (runs_under_wine()) {
        EXPECT_EQ(shell("pgrep -f '[p]owershell[.]exe' > /dev/null"), 0) << "the build's processes are seen by name";
    }
    std::string window;
    ASSERT_TRUE(window_shown("CFT Recomp Setup", window));
    ASSERT_EQ(shell("xdotool windowfocus --sync " + window), 0);
    // The brightness of a point of the main card, from a grab of the screen; -1 when the grab failed.
    const auto card_brightness = [&](const char* name) {
        const fs::path path = temp.path / name;
        if (shell("import -window root '" + path.string() + "'") != 0) return -1;
        const Shot shot(path);
        if (shot.surface == nullptr) return -1;
        const SDL_Color card = shot.at(700, 600);
        return card.r + card.g + card.b;
    };
    const auto card_turns = [&](const char* name, bool dimmed, int lit, const char* what) {
        return wait_until(
            [&] {
                const int now = card_brightness(name);
                return now >= 0 && (dimmed ? now < lit - 20 : std::abs(now - lit) <= 12);
            },
            wait_limit, what, std::chrono::milliseconds(200));
    };
    const auto request_close = [&] {
#ifndef _WIN32
        if (!runs_under_wine()) {
            kill(static_cast<pid_t>(command_pid(program)), SIGTERM); // SDL makes it a quit request
            return;
        }
#endif
        shell("xdotool key alt+F4"); // Windows' own close shortcut
    };

    // Shown is not yet drawn (under Wine the window is black at first): the same brightness twice in a row.
    int lit = -1;
    ASSERT_TRUE(wait_until(
        [&] {
            const int previous = std::exchange(lit, card_brightness("running.bmp"));
            return lit > 0 && lit == previous;
        },
        wait_limit, "the running screen, drawn", std::chrono::milliseconds(200)));
    request_close();
    EXPECT_TRUE(card_turns("asking.bmp", true, lit, "the window to dim behind Stop the build?"));
    EXPECT_FALSE(wait_command(program, 0).has_value()) << "the program waits for an answer";

    shell("xdotool key Return"); // Keep building has the focus once the question is drawn
    EXPECT_TRUE(card_turns("kept.bmp", false, lit, "the dimming to go with Keep building"));
    EXPECT_FALSE(wait_command(program, 0).has_value()) << "the build goes on";

    request_close();
    EXPECT_TRUE(card_turns("asking-again.bmp", true, lit, "Stop the build? asked again"));
    shell("xdotool key Right Return"); // Stop and close
    const std::optional<int> exit_code = wait_command(program, wait_limit_ms);
    EXPECT_EQ(exit_code, std::optional<int>(0));

    // Nothing of the build is left: PowerShell's child and grandchild included.
    const std::string text = read_text(log);
    if (!runs_under_wine()) {
        for (const char* name : {"child pid ", "grandchild pid "}) {
            const std::size_t at = text.find(name);
            ASSERT_NE(at, std::string::npos) << text;
            const int64_t pid = std::atoll(text.c_str() + at + std::string(name).size());
            EXPECT_TRUE(gone_within(pid, wait_limit_ms)) << name << pid;
        }
    } else {
        EXPECT_TRUE(wait_until([&] { return shell("pgrep -f '[p]owershell[.]exe' > /dev/null") != 0; }, wait_limit,
                               "the build's processes to end", std::chrono::milliseconds(200)));
    }
    end_command(program);
}

} // namespace
