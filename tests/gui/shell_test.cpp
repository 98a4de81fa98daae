// The real program, started as a user would: window size, screenshot, exit codes, no settings file of the UI.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "program_run.hpp"
#include "test_files.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;

namespace {

struct Bitmap {
    int width = 0;
    int height = 0;
    SDL_Surface* surface = nullptr;
};

Bitmap load_bitmap(const fs::path& path)
{
    Bitmap bitmap;
    bitmap.surface = SDL_LoadBMP(path.string().c_str());
    if (bitmap.surface != nullptr) {
        bitmap.width = bitmap.surface->w;
        bitmap.height = bitmap.surface->h;
    }
    return bitmap;
}

SDL_Color pixel_at(const Bitmap& bitmap, int x, int y)
{
    SDL_Color c{};
    SDL_ReadSurfacePixel(bitmap.surface, x, y, &c.r, &c.g, &c.b, &c.a);
    return c;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(program_under_test().empty()) << "CFT_TEST_PROGRAM names no program";
        ASSERT_TRUE(fs::exists(program_under_test())) << program_under_test() << " was not built";
    }

    fixtures::TempFolder temp;
    fs::path folder = temp.path;
};

TEST_F(ShellTest, ScreenshotOfMonitorModeIsTheBaseSizeAndLeavesNoSettingsFile)
{
    const fs::path shot = folder / "shot.bmp";
    ProgramRun run;
    run.args = {"--events", (folder / "missing-events.jsonl").string(), "--pid", "0"};
    run.env = {{"CFT_BUILD_UI_SCREENSHOT", shot.string()}};
    run.working_folder = folder.string();
    const ProgramResult result = run_program(run);

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
    const Bitmap bitmap = load_bitmap(shot);
    ASSERT_NE(bitmap.surface, nullptr) << "no screenshot at " << shot;
    EXPECT_EQ(bitmap.width, 1120);
    EXPECT_EQ(bitmap.height, 700);
    // The top edge is the background's top colour, the same dark blue the frame is cleared with.
    const SDL_Color top = pixel_at(bitmap, 2, 1);
    EXPECT_NEAR(top.r, 9, 3);
    EXPECT_NEAR(top.g, 18, 3);
    EXPECT_NEAR(top.b, 42, 3);
    SDL_DestroySurface(bitmap.surface);
    EXPECT_FALSE(fs::exists(folder / "imgui.ini"));
    EXPECT_FALSE(fs::exists(fs::path(program_under_test()).parent_path() / "imgui.ini"));
}

TEST_F(ShellTest, UnwritableOrEmptyScreenshotPathStillEndsTheRun)
{
    // A set but useless path still asks for the early exit; the failed write is silent.
    for (const std::string& path : {(folder / "no such folder" / "shot.bmp").string(), std::string()}) {
        ProgramRun run;
        run.args = {"--events", (folder / "e.jsonl").string()};
        run.env = {{"CFT_BUILD_UI_SCREENSHOT", path}};
        run.working_folder = folder.string();
        run.timeout_seconds = 60;
        const ProgramResult result = run_program(run);
        EXPECT_FALSE(result.timed_out) << "'" << path << "'";
        EXPECT_EQ(result.exit_code, 0) << "'" << path << "': " << result.stderr_text;
    }
    EXPECT_FALSE(fs::exists(folder / "no such folder"));
}

TEST_F(ShellTest, WithoutADisplayTheStartFailsWithCodeThree)
{
    if (runs_under_wine()) GTEST_SKIP() << "Wine needs a display of its own";
    // Only the monitor has a build that goes on in its terminal.
    const struct {
        const char* mode;
        const char* head;
        const char* tail;
    } cases[] = {
        {"monitor", "cft-build-ui: ", " (the build goes on in its terminal)\n"},
        {"setup", "cft-recomp-setup: ", " (the window could not be opened)\n"},
    };
    for (const auto& c : cases) {
        const std::string mode = c.mode;
        ProgramRun run;
        if (mode == "monitor") run.args = {"--events", (folder / "e.jsonl").string()};
        run.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEO_DRIVER", std::nullopt}};
        run.timeout_seconds = 30;
        const ProgramResult result = run_program(run);
        ASSERT_FALSE(result.timed_out) << mode;
        EXPECT_EQ(result.exit_code, 3) << mode;
        // Libraries below SDL may complain first; the program's own line is the last one.
        std::string text = result.stderr_text;
        ASSERT_FALSE(text.empty()) << mode;
        const std::size_t line_start = text.rfind('\n', text.size() - 2);
        const std::string line = text.substr(line_start == std::string::npos ? 0 : line_start + 1);
        const std::string head = c.head;
        const std::string tail = c.tail;
        EXPECT_EQ(line.rfind(head, 0), 0u) << mode << ": " << text;
        ASSERT_GE(line.size(), tail.size()) << mode;
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << mode;
        EXPECT_GT(line.size(), head.size() + tail.size()) << mode << ": SDL's reason is missing";
    }
}

TEST_F(ShellTest, SetupModeFindsTheScriptAboveTheProgramAndRuns)
{
    // The program three folders below the script, as in an extracted archive with nested folders.
    const fs::path program_folder = folder / "a" / "b" / "c";
    fs::create_directories(program_folder);
    const fs::path program = program_folder / fs::path(program_under_test()).filename();
    fs::copy_file(program_under_test(), program);
    std::ofstream(folder / "gerar-cft.ps1") << "# build script\n";

    const fs::path shot = folder / "setup.bmp";
    ProgramRun run;
    run.program = program.string();
    run.env = {{"CFT_BUILD_UI_SCREENSHOT", shot.string()}, {"XDG_DATA_HOME", (folder / "data").string()}};
    run.working_folder = folder.string();
    const ProgramResult result = run_program(run);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
    const Bitmap bitmap = load_bitmap(shot);
    ASSERT_NE(bitmap.surface, nullptr);
    EXPECT_EQ(bitmap.width, 1120);
    EXPECT_EQ(bitmap.height, 700);
    SDL_DestroySurface(bitmap.surface);
}

// Runs the program in either mode with nothing to do (setup's script beside it, the monitor on a missing events
// file), waits for its window, asks it to end as ask_to_end does (given the window's id), and expects it to end with
// code 0.
void expect_ends_with_code_zero(const fs::path& folder,
                                const std::function<void(ChildProcess*, const std::string& window)>& ask_to_end)
{
    std::ofstream(folder / "gerar-cft.ps1") << "# build script\n";
    const fs::path program = folder / fs::path(program_under_test()).filename();
    fs::copy_file(program_under_test(), program, fs::copy_options::overwrite_existing);
    for (const bool monitor : {true, false}) {
        ProgramRun run;
        run.program = program.string();
        if (monitor) run.args = {"--events", (folder / "e.jsonl").string()};
        run.env = {{"CFT_BUILD_UI_SCREENSHOT", std::nullopt}, {"XDG_DATA_HOME", (folder / "data").string()}};
        run.working_folder = folder.string();
        ChildProcess* started = start_command({}, run);
        ASSERT_NE(started, nullptr);
        // Once its window is shown it takes a quit request; a signal before that would kill it outright.
        std::string window;
        EXPECT_TRUE(window_shown(monitor ? "Crown Forge Tactics - PC build" : "CFT Recomp Setup", window));
        EXPECT_FALSE(wait_command(started, 0).has_value()) << "ended by itself";
        if (!window.empty()) ask_to_end(started, window);
        EXPECT_EQ(wait_command(started, fixtures::wait_limit_ms), std::optional<int>(0))
            << (monitor ? "monitor" : "setup");
        end_command(started);
    }
}

TEST_F(ShellTest, AQuitRequestEndsEitherModeWithCodeZero)
{
    if (runs_under_wine()) GTEST_SKIP() << "a signal to Wine is no quit request; the Wine close is tested with Alt+F4";
    expect_ends_with_code_zero(folder, [](ChildProcess* started, const std::string&) {
        kill(static_cast<pid_t>(command_pid(started)), SIGTERM); // SDL turns it into a quit request
    });
}

// The close button of a window manager (WM_DELETE_WINDOW; Wine turns it into WM_CLOSE) ends either mode, when no build
// runs, with exit code 0.
TEST_F(ShellTest, AWindowCloseRequestEndsEitherModeWithCodeZero)
{
    const char* close_request = std::getenv("CFT_CLOSE_REQUEST");
    if (close_request == nullptr || shell("command -v xdotool > /dev/null") != 0)
        GTEST_SKIP() << "needs xdotool and cft-close-request";
    expect_ends_with_code_zero(folder, [&](ChildProcess*, const std::string& window) {
        EXPECT_EQ(shell(std::string(close_request) + " " + window), 0);
    });
}

} // namespace
