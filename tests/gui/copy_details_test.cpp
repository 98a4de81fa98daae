// "Copy details" in the real program, read back from the clipboard as a paste gets it: after a failed build in setup
// mode (with the last 30 lines of output, the log's path and the release) and on the monitor's failure screen. A key
// value that the output printed never reaches the clipboard.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game_files.hpp"
#include "program_run.hpp"
#include "setup_run.hpp"
#include "screen_layout.hpp"
#include "test_files.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;
using namespace fixtures;
using namespace screen_layout;

namespace {

const std::string key_value = "00112233445566778899aabbccddeeff";

// What the clipboard holds now, through the test display's X server.
std::string clipboard_text()
{
    const char* tool = std::getenv("CFT_CLIPBOARD_TEXT");
    return tool != nullptr ? shell_output(tool) : std::string();
}

// Whether a grab of the window shows the main card's border red: a failure's end screen is up.
bool end_screen_shown(const std::string& window, const fs::path& file)
{
    if (shell("import -window " + window + " 'BMP3:" + file.string() + "'") != 0) return false;
    SDL_Surface* surface = SDL_LoadBMP(file.string().c_str());
    if (surface == nullptr) return false;
    bool red = false;
    for (int x = main_card_left - 1; x <= main_card_left + 1; ++x) {
        SDL_Color c{};
        SDL_ReadSurfacePixel(surface, x, border_y, &c.r, &c.g, &c.b, &c.a);
        red = red || (c.r > 150 && c.g < 110 && c.b < 110);
    }
    SDL_DestroySurface(surface);
    return red;
}

// Clicks the window at a point given at ui_scale 1 until the clipboard holds a text with this run's mark in it (under
// Wine the clipboard can still offer what an earlier program put there; a click now and then, should one be missed),
// and gives that text, or the last one seen.
testing::AssertionResult click_and_paste(const std::string& window, int x, int y, const std::string& mark,
                                         std::string& text)
{
    const auto click_every = std::chrono::seconds(3);
    auto last_click = std::chrono::steady_clock::now() - click_every;
    return wait_until(
        [&] {
            if (std::chrono::steady_clock::now() - last_click >= click_every) {
                shell("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                      " click 1");
                last_click = std::chrono::steady_clock::now();
            }
            text = clipboard_text();
            return text.find(mark) != std::string::npos;
        },
        wait_limit, "this run's report on the clipboard", std::chrono::milliseconds(250));
}

class CopyDetailsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("CFT_CLIPBOARD_TEXT") == nullptr ||
            shell("command -v xdotool > /dev/null && command -v import > /dev/null") != 0)
            GTEST_SKIP() << "needs cft-clipboard-text, xdotool and ImageMagick's import";
        std::error_code error;
        fs::remove(settings_file(temp.path / "data"), error);
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove(settings_file(temp.path / "data"), error);
    }
    TempFolder temp;
};

TEST_F(CopyDetailsTest, AfterAFailedBuildInSetup)
{
    const SetupFolder folder = make_setup_folder(temp.path, true);
    write_file(folder.setup / "RELEASE", "v2.5-test\n");
    ASSERT_FALSE(install_powershell(temp.path / "bin").empty());
    std::string scenario = "start\nstep check\nstep tools\n";
    for (int i = 1; i <= 40; ++i) scenario += "print output line " + std::to_string(i) + "\n";
    scenario += "print header_key = " + key_value + "\nprint the download failed\nexit 1\n";
    write_file(temp.path / "fail.txt", scenario);

    ChildProcess* program = start_command({}, autobuild_run(folder, temp.path / "fail.txt"));
    ASSERT_NE(program, nullptr);
    std::string window;
    ASSERT_TRUE(window_shown("CFT Recomp Setup", window));
    const fs::path log = folder.setup / "build" / "setup-build.log";
    ASSERT_TRUE(wait_until([&] { return read_text(log).find("the download failed") != std::string::npos; }, wait_limit,
                           "the build's last line in its log"));
    ASSERT_TRUE(wait_until([&] { return end_screen_shown(window, temp.path / "grab.bmp"); }, wait_limit,
                           "the stopped screen", std::chrono::milliseconds(200)));

    std::string text;
    EXPECT_TRUE(click_and_paste(window, setup_copy_x, setup_copy_y, seen_by_program(log), text)) << text;
    EXPECT_NE(text.find(", release v2.5-test\n"), std::string::npos) << text;
    EXPECT_NE(text.find("The build stopped: the download failed\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Step: Getting the build tools\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Build log: " + seen_by_program(log) + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("output line 12\n"), std::string::npos) << "only the last 30 lines";
    EXPECT_NE(text.find("output line 13\noutput line 14\n"), std::string::npos) << text;
    EXPECT_NE(text.find("header_key = [hidden]\nthe download failed\n"), std::string::npos) << text;
    EXPECT_EQ(text.find(key_value), std::string::npos) << "a key value on the clipboard";
    end_command(program);
}

TEST_F(CopyDetailsTest, OnTheMonitorsFailureScreen)
{
    const fs::path events = temp.path / "events.jsonl";
    // A log path of this run's own: the mark of this run's report.
    const std::string log = utf8(temp.path / "build.log");
    std::string log_json;
    for (const char c : log) log_json += c == '\\' ? std::string("\\\\") : std::string(1, c);
    write_file(events, R"({"type":"start","t":1000,"log":")" + log_json + R"(","steps":[)"
                       R"({"id":"check","label":"Checking your files"},{"id":"compile","label":"Compiling the game"}]})"
                       "\n"
                       R"({"type":"step","id":"compile","t":1002})"
                       "\n"
                       R"({"type":"error","t":1065,"text":"The compiler ran out of memory."})"
                       "\n");
    ProgramRun run;
    run.args = {"--events", seen_by_program(events)};
    run.env = {{"CFT_BUILD_UI_SCREENSHOT", std::nullopt}};
    run.working_folder = temp.path.string();
    ChildProcess* monitor = start_command({}, run);
    ASSERT_NE(monitor, nullptr);
    std::string window;
    ASSERT_TRUE(window_shown("Crown Forge Tactics - PC build", window));
    ASSERT_TRUE(wait_until([&] { return end_screen_shown(window, temp.path / "grab.bmp"); }, wait_limit,
                           "the failure screen", std::chrono::milliseconds(200)));

    std::string text;
    EXPECT_TRUE(click_and_paste(window, monitor_copy_x, monitor_copy_y, log, text)) << text;
    EXPECT_NE(text.find("CFT Recomp Setup "), std::string::npos) << text;
    EXPECT_NE(text.find("The build stopped: The compiler ran out of memory.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Step: Compiling the game\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Build log: " + log + "\n"), std::string::npos) << text;
    EXPECT_FALSE(wait_command(monitor, 0).has_value()) << "copying does not close the monitor";
    end_command(monitor);
}

} // namespace
