// "Copy details" in the real program, read back from the clipboard as a paste gets it: after a failed build in setup
// mode (with the last 30 lines of output, the log's path and the release) and on the monitor's failure screen. A key
// value that the output printed never reaches the clipboard.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "game_files.hpp"
#include "program_run.hpp"
#include "setup_run.hpp"
#include "screen_layout.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;
using namespace screen_layout;

namespace {

const std::string key_value = "00112233445566778899aabbccddeeff";

// What the clipboard holds now, through the test display's X server.
std::string clipboard_text()
{
    const char* tool = std::getenv("CFT_CLIPBOARD_TEXT");
    std::string text;
    if (tool == nullptr) return text;
    FILE* pipe = popen(tool, "r");
    if (pipe == nullptr) return text;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), got);
    pclose(pipe);
    return text;
}

// Clicks the window at a point given at ui_scale 1 until the clipboard holds a text with this run's mark in it (a
// window that shows late misses a click; under Wine the clipboard can still offer what an earlier program put there)
// and returns that text; the last text seen when none came.
std::string click_and_paste(const std::string& window, int x, int y, const std::string& mark)
{
    std::string text;
    for (int click = 0; click < 3; ++click) {
        EXPECT_EQ(shell("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                        " click 1"),
                  0);
        for (int i = 0; i < 12; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            text = clipboard_text();
            if (text.find(mark) != std::string::npos) return text;
        }
    }
    return text;
}

class CopyDetailsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("CFT_CLIPBOARD_TEXT") == nullptr || shell("command -v xdotool > /dev/null") != 0)
            GTEST_SKIP() << "needs cft-clipboard-text and xdotool";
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
    const std::string window = window_id_of("CFT Recomp Setup");
    const fs::path log = folder.setup / "build" / "setup-build.log";
    for (int i = 0; i < 1500 && read_text(log).find("the download failed") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the stopped screen is up

    const std::string text = click_and_paste(window, setup_copy_x, setup_copy_y, seen_by_program(log));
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
    const std::string window = window_id_of("Crown Forge Tactics - PC build");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    const std::string text = click_and_paste(window, monitor_copy_x, monitor_copy_y, log);
    EXPECT_NE(text.find("CFT Recomp Setup "), std::string::npos) << text;
    EXPECT_NE(text.find("The build stopped: The compiler ran out of memory.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Step: Compiling the game\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Build log: " + log + "\n"), std::string::npos) << text;
    EXPECT_FALSE(wait_command(monitor, 0).has_value()) << "copying does not close the monitor";
    end_command(monitor);
}

} // namespace
