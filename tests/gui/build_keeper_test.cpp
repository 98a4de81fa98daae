// The build's processes when setup or the process that keeps the build's tree is killed from outside, in the real
// program: nothing of the build may run on under init, and no second build may start beside what is left.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game_files.hpp"
#include "process_helpers.hpp"
#include "program_run.hpp"
#include "screen_layout.hpp"
#include "setup_run.hpp"
#include "test_files.hpp"
#include "wait_until.hpp"

#ifndef _WIN32
#include <signal.h>
#endif

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

constexpr const char* hanging_build = "start\nstep compile\nspawn-grandchild\nhang\n";

// The pid printed after name in the build log; 0 when it is not there.
int64_t logged_pid(const fs::path& log, const std::string& name)
{
    const std::string text = read_text(log);
    const std::size_t at = text.find(name);
    return at == std::string::npos ? 0 : std::atoll(text.c_str() + at + name.size());
}

// The text as an extended regular expression that matches only itself, and not the command line that holds it (the
// first character in brackets): pkill must not take the shell that runs it.
std::string literal_pattern(const std::string& text)
{
    std::string pattern;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 0) {
            pattern += c == '\\' || c == '^' || c == ']' ? std::string("[\\") + c + "]" : std::string("[") + c + "]";
            continue;
        }
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

class BuildKeeperTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(program_under_test().empty()); }
    // Setup building at once, its build hanging once it has started a child and a grandchild.
    void start_hanging_build()
    {
        folder = make_setup_folder(temp.path, true);
        ASSERT_FALSE(install_powershell(temp.path / "bin").empty());
        write_file(temp.path / "scenario.txt", hanging_build);
        program = start_command({}, autobuild_run(folder, temp.path / "scenario.txt"));
        ASSERT_NE(program, nullptr);
        ASSERT_TRUE(wait_until([&] { return logged_pid(log(), "grandchild pid ") > 0; }, wait_limit,
                               "the build's grandchild in its log"));
    }
    void TearDown() override
    {
        if (program != nullptr) end_command(program);
    }
    fs::path log() const { return folder.setup / "build" / "setup-build.log"; }

    TempFolder temp;
    SetupFolder folder;
    ChildProcess* program = nullptr;
};

// A user's kill by setup's path (pkill -9 -f) ends setup alone: what keeps the build's tree must outlive it and end
// the tree. Under Wine, setup's job ends the tree when the process that holds it is killed.
TEST_F(BuildKeeperTest, KillingSetupByItsPathLeavesNothingOfTheBuild)
{
    ASSERT_NO_FATAL_FAILURE(start_hanging_build());
    if (runs_under_wine()) {
        ASSERT_EQ(shell("pgrep -f '[p]owershell[.]exe' > /dev/null"), 0) << "the build's processes are seen by name";
        ASSERT_EQ(shell("kill -9 " + std::to_string(command_pid(program))), 0);
        EXPECT_TRUE(wait_until([&] { return shell("pgrep -f '[p]owershell[.]exe' > /dev/null") != 0; }, wait_limit,
                               "the build's processes to end", std::chrono::milliseconds(200)));
        return;
    }
    const int64_t child = logged_pid(log(), "child pid ");
    const int64_t grandchild = logged_pid(log(), "grandchild pid ");
    ASSERT_EQ(shell("pkill -9 -f '" + literal_pattern(folder.program.string()) + "'"), 0);
    EXPECT_TRUE(wait_command(program, wait_limit_ms).has_value()) << "setup was killed";
    EXPECT_TRUE(gone_within(child, wait_limit_ms)) << "the build's child";
    EXPECT_TRUE(gone_within(grandchild, wait_limit_ms)) << "the build's grandchild";
}

#ifndef _WIN32
// The keeper killed in the middle of a build (SIGKILL: it cannot end the tree first): setup ends the build with
// everything it started, says it stopped, and builds again on request with nothing of the first build left.
TEST_F(BuildKeeperTest, AKilledKeeperStopsTheWholeBuildAndBuildAgainStartsAfresh)
{
    if (runs_under_wine()) GTEST_SKIP() << "the keeper is a POSIX process; Windows keeps the tree in a job";
    if (shell("command -v xdotool > /dev/null && command -v import > /dev/null") != 0)
        GTEST_SKIP() << "needs xdotool and ImageMagick's import";
    ASSERT_NO_FATAL_FAILURE(start_hanging_build());
    const int64_t child = logged_pid(log(), "child pid ");
    const int64_t grandchild = logged_pid(log(), "grandchild pid ");
    const auto powershell = static_cast<pid_t>(parent_of(child));
    ASSERT_GT(powershell, 1);
    const auto keeper = static_cast<pid_t>(parent_of(powershell));
    ASSERT_GT(keeper, 1);
    ASSERT_EQ(read_text("/proc/" + std::to_string(keeper) + "/comm"), "cft-tree-keeper\n");
    ASSERT_EQ(kill(keeper, SIGKILL), 0);
    EXPECT_TRUE(gone_within(child, wait_limit_ms)) << "the build's child";
    EXPECT_TRUE(gone_within(grandchild, wait_limit_ms)) << "the build's grandchild";
    EXPECT_TRUE(gone_within(powershell, wait_limit_ms)) << "PowerShell";

    // The stopped screen: the main card's border turns red, and Build again has the focus.
    std::string window;
    ASSERT_TRUE(window_shown("CFT Recomp Setup", window));
    const fs::path grab = temp.path / "grab.bmp";
    const auto border_red = [&] {
        if (shell("import -window " + window + " '" + grab.string() + "'") != 0) return false;
        SDL_Surface* shot = SDL_LoadBMP(grab.string().c_str());
        if (shot == nullptr) return false;
        SDL_Color c{};
        SDL_ReadSurfacePixel(shot, screen_layout::main_card_left, screen_layout::border_y, &c.r, &c.g, &c.b, &c.a);
        SDL_DestroySurface(shot);
        return c.r > 150 && c.g < 110 && c.b < 110;
    };
    ASSERT_TRUE(wait_until(border_red, wait_limit, "the stopped screen's red card", std::chrono::milliseconds(200)));

    write_file(temp.path / "scenario.txt", "start\ndone\nexit 0\n");
    ASSERT_EQ(shell("xdotool windowfocus --sync " + window + " key Return"), 0); // Build again
    EXPECT_TRUE(wait_until([&] { return fs::exists(folder.setup / "build" / "setup-built.ini"); }, wait_limit,
                           "the second build to be judged good"));
}
#endif

} // namespace
