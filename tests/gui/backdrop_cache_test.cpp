// The backdrop cache changes no pixel: the same still screens drawn with the cache on and with it off
// (CFT_BACKDROP_CACHE=0) are byte-identical, on the default renderer and on SDL's software renderer, at the start-up size
// and after a resize.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "program_run.hpp"
#include "setup_run.hpp"
#include "test_files.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A failed build: no bar, no pulsing marker, the elapsed time frozen at the last event.
constexpr const char* failed_build =
    R"({"type":"start","t":1000,"steps":[{"id":"check","label":"Checking your files"},)"
    R"({"id":"compile","label":"Compiling the game"},{"id":"finish","label":"Finishing the game folder"}]})"
    "\n"
    R"({"type":"step","id":"check","t":1001})"
    "\n"
    R"({"type":"step","id":"compile","t":1002})"
    "\n"
    R"({"type":"error","t":1065,"text":"The compiler ran out of memory."})"
    "\n";

void write_text(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// How many bytes differ, with the sizes compared first (a different size counts every byte).
std::size_t bytes_differing(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    return differing;
}

class BackdropCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(program_under_test().empty()); }

    // The screenshot of one run with the given renderer (empty: the default) and the cache on or off.
    std::string shoot(ProgramRun run, const fs::path& shot, const std::string& renderer, bool cache)
    {
        run.env.emplace_back("CFT_BUILD_UI_SCREENSHOT", seen_by_program(shot));
        run.env.emplace_back("CFT_BACKDROP_CACHE", cache ? "1" : "0");
        if (renderer.empty())
            run.env.emplace_back("SDL_RENDER_DRIVER", std::nullopt);
        else
            run.env.emplace_back("SDL_RENDER_DRIVER", renderer);
        fs::remove(shot);
        const ProgramResult result = run_program(run);
        EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
        const std::string bytes = read_text(shot);
        EXPECT_FALSE(bytes.empty()) << "no screenshot";
        return bytes;
    }

    void expect_identical(const ProgramRun& run, const char* screen)
    {
        for (const std::string renderer : {"", "software"}) {
            const std::string with = shoot(run, temp.path / "with.bmp", renderer, true);
            const std::string without = shoot(run, temp.path / "without.bmp", renderer, false);
            EXPECT_EQ(bytes_differing(with, without), 0u)
                << screen << " on the " << (renderer.empty() ? "default" : renderer) << " renderer";
        }
    }

    TempFolder temp;
};

TEST_F(BackdropCacheTest, StillScreensAreIdenticalWithAndWithoutIt)
{
    const fs::path events = temp.path / "events.jsonl";
    write_text(events, failed_build);
    ProgramRun monitor;
    monitor.args = {"--events", seen_by_program(events)};
    monitor.working_folder = temp.path.string();
    expect_identical(monitor, "the monitor's failure screen");

    const SetupFolder folder = make_setup_folder(temp.path / "setup", true);
    expect_identical(setup_run(folder, temp.path / "unused.bmp"), "setup's files screen");
}

// Grabbed from the X server after the window was resized: the backdrop is drawn again at the new size.
TEST_F(BackdropCacheTest, AResizedWindowIsIdenticalWithAndWithoutIt)
{
    if (runs_under_wine()) GTEST_SKIP() << "without a window manager, Wine does not take a resize from the X server";
    if (shell("command -v xdotool > /dev/null && command -v import > /dev/null") != 0)
        GTEST_SKIP() << "needs xdotool and ImageMagick's import";
    const fs::path events = temp.path / "events.jsonl";
    write_text(events, failed_build);
    const auto grab = [&](bool cache) {
        ProgramRun run;
        run.args = {"--events", events.string()};
        run.env = {{"CFT_BUILD_UI_SCREENSHOT", std::nullopt}, {"CFT_BACKDROP_CACHE", cache ? "1" : "0"}};
        run.working_folder = temp.path.string();
        ChildProcess* monitor = start_command({}, run);
        EXPECT_NE(monitor, nullptr);
        if (monitor == nullptr) return std::string();
        std::string window;
        const testing::AssertionResult shown = window_of_process(command_pid(monitor), window);
        if (!shown) {
            ADD_FAILURE() << shown.message();
            end_command(monitor);
            return std::string();
        }
        EXPECT_EQ(shell("xdotool windowsize --sync " + window + " 1180 740"), 0); // inside the 1280 x 800 screen
        // Drawn again at the new size: the corner the resize added is no longer black, and two grabs agree.
        const fs::path shot = temp.path / (cache ? "with.bmp" : "without.bmp");
        std::string bytes;
        EXPECT_TRUE(wait_until(
            [&] {
                if (shell("import -window " + window + " 'BMP3:" + shot.string() + "'") != 0) return false;
                const std::string previous = std::exchange(bytes, read_text(shot));
                SDL_Surface* surface = SDL_LoadBMP(shot.string().c_str());
                SDL_Color corner{};
                const bool resized =
                    surface != nullptr && surface->w == 1180 && surface->h == 740 &&
                    SDL_ReadSurfacePixel(surface, 1178, 738, &corner.r, &corner.g, &corner.b, &corner.a);
                SDL_DestroySurface(surface);
                return resized && corner.r + corner.g + corner.b > 0 && bytes == previous;
            },
            wait_limit, "a still frame at the new size", std::chrono::milliseconds(200)));
        end_command(monitor);
        return bytes;
    };
    const std::string with = grab(true);
    const std::string without = grab(false);
    EXPECT_EQ(with.size(), 54u + 1180u * 740u * 3u) << "not the resized window";
    EXPECT_EQ(bytes_differing(with, without), 0u);
}

} // namespace
