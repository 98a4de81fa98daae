// SDL's renderers draw the program alike: on Windows, Direct3D 11 (SDL's first choice there) gives the screens that
// OpenGL gives, short of anti-aliasing at the edges; a missing or wrong shader would show as whole areas. And the
// renderer in use is named on stderr when CFT_DEBUG_RENDERER=1 asks for it, for support reports.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "program_run.hpp"
#include "screen_layout.hpp"
#include "setup_run.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;
using screen_layout::content_left;

namespace {

// Frozen screens: a finished or failed build stops every clock and animation.
constexpr const char* start_line =
    R"({"type":"start","t":1000,"steps":[{"id":"check","label":"Checking your files"},)"
    R"({"id":"compile","label":"Compiling the game"},{"id":"finish","label":"Finishing the game folder"}]})"
    "\n";
constexpr const char* failed_build = R"({"type":"step","id":"check","t":1001})"
                                     "\n"
                                     R"({"type":"step","id":"compile","t":1002})"
                                     "\n"
                                     R"({"type":"error","t":1065,"text":"The compiler ran out of memory."})"
                                     "\n";
constexpr const char* finished_build = R"({"type":"step","id":"finish","t":1500})"
                                       "\n"
                                       R"({"type":"done","t":1620,"play":"C:\\CFT\\Jogar no PC\\cft.exe",)"
                                       R"("folder":"C:\\CFT\\Jogar no PC"})"
                                       "\n";

struct Surface {
    SDL_Surface* pixels = nullptr;
    explicit Surface(const fs::path& bmp)
    {
        SDL_Surface* loaded = SDL_LoadBMP(bmp.string().c_str());
        if (loaded != nullptr) pixels = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_RGBA32);
        SDL_DestroySurface(loaded);
    }
    ~Surface() { SDL_DestroySurface(pixels); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

bool is_bar_fill(const Uint8* rgba) // dark gold to gold, perhaps brightened by the shine
{
    return rgba[0] > 150 && rgba[1] > 100 && rgba[0] > rgba[2] + 60;
}

// Where two screenshots of one screen part: pixels with any channel more than a rounding step apart, and the largest
// share of such pixels in any tile (anti-aliasing leaves thin edges; a wrong shader fills whole tiles). The rows of
// a progress bar are left out: its shine moves with the clock, so two runs never catch it at one place (the monitor's
// screen tests check the bar's colours on every renderer they run on).
struct Difference {
    long pixels = 0;
    long total = 0;
    double worst_tile = 0.0;
};

constexpr int tile = 32;
constexpr int rounding = 2;

Difference difference(const Surface& a, const Surface& b)
{
    Difference d;
    if (a.pixels == nullptr || b.pixels == nullptr || a.pixels->w != b.pixels->w || a.pixels->h != b.pixels->h) {
        d.pixels = d.total = 1;
        d.worst_tile = 1.0;
        return d;
    }
    const int w = a.pixels->w;
    const int h = a.pixels->h;
    d.total = static_cast<long>(w) * h;
    for (int ty = 0; ty < h; ty += tile) {
        for (int tx = 0; tx < w; tx += tile) {
            long in_tile = 0;
            long differing = 0;
            for (int y = ty; y < std::min(h, ty + tile); ++y) {
                const auto* row_a = static_cast<const Uint8*>(a.pixels->pixels) + y * a.pixels->pitch;
                const auto* row_b = static_cast<const Uint8*>(b.pixels->pixels) + y * b.pixels->pitch;
                if (w > content_left + 6 && is_bar_fill(row_b + (content_left + 6) * 4)) continue;
                for (int x = tx; x < std::min(w, tx + tile); ++x) {
                    ++in_tile;
                    for (int c = 0; c < 3; ++c) {
                        if (std::abs(row_a[x * 4 + c] - row_b[x * 4 + c]) > rounding) {
                            ++differing;
                            break;
                        }
                    }
                }
            }
            d.pixels += differing;
            if (in_tile > 0)
                d.worst_tile = std::max(d.worst_tile, static_cast<double>(differing) / static_cast<double>(in_tile));
        }
    }
    return d;
}

class RendererTest : public ::testing::Test {
protected:
    // Under Wine, setup keeps its choices in the prefix: none from an earlier test comes in, none of these goes out.
    void SetUp() override
    {
        ASSERT_FALSE(program_under_test().empty());
        std::error_code error;
        fs::remove(settings_file(temp.path / "data"), error);
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove(settings_file(temp.path / "data"), error);
    }

    // Runs the program on one renderer until its screenshot; its stderr.
    std::string shoot(ProgramRun run, const fs::path& shot, const char* renderer, bool debug_line)
    {
        run.env.emplace_back("CFT_BUILD_UI_SCREENSHOT", seen_by_program(shot));
        run.env.emplace_back("SDL_RENDER_DRIVER",
                             renderer != nullptr ? std::optional<std::string>(renderer) : std::nullopt);
        run.env.emplace_back("CFT_DEBUG_RENDERER",
                             debug_line ? std::optional<std::string>("1") : std::nullopt);
        fs::remove(shot);
        const ProgramResult result = run_program(run);
        EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
        EXPECT_TRUE(fs::exists(shot)) << "no screenshot";
        return result.stderr_text;
    }

    ProgramRun monitor_on(const std::string& name, const std::string& events_text)
    {
        const fs::path events = temp.path / (name + ".jsonl");
        std::ofstream(events, std::ios::binary) << events_text;
        ProgramRun run;
        run.args = {"--events", seen_by_program(events)};
        run.working_folder = temp.path.string();
        return run;
    }

    TempFolder temp;
};

TEST_F(RendererTest, TheRendererInUseIsNamedOnlyWhenAsked)
{
    const ProgramRun run = monitor_on("failed", std::string(start_line) + failed_build);
    // SDL's own first choice: Direct3D 11 on Windows (Wine included), OpenGL on an X server.
    const std::string expected = runs_under_wine() ? "cft: renderer direct3d11" : "cft: renderer opengl";
    EXPECT_NE(shoot(run, temp.path / "shot.bmp", nullptr, true).find(expected), std::string::npos);
    EXPECT_NE(shoot(run, temp.path / "shot.bmp", "software", true).find("cft: renderer software"), std::string::npos);
    EXPECT_EQ(shoot(run, temp.path / "shot.bmp", nullptr, false).find("cft: renderer"), std::string::npos);
}

TEST_F(RendererTest, Direct3D11DrawsEveryScreenAsOpenGLDoes)
{
    if (!runs_under_wine()) GTEST_SKIP() << "Direct3D 11 is the Windows build's";
    const SetupFolder empty = make_setup_folder(temp.path / "empty", false);
    const SetupFolder ready = make_setup_folder(temp.path / "ready", true);
    const struct {
        const char* screen;
        ProgramRun run;
    } screens[] = {
        {"the monitor's failure", monitor_on("failed", std::string(start_line) + failed_build)},
        {"the monitor's success", monitor_on("done", std::string(start_line) + finished_build)},
        {"setup with nothing chosen", setup_run(empty, temp.path / "unused.bmp")},
        {"setup with every file chosen", setup_run(ready, temp.path / "unused.bmp")},
    };
    for (const auto& s : screens) {
        const fs::path d3d = temp.path / "direct3d11.bmp";
        const fs::path gl = temp.path / "opengl.bmp";
        EXPECT_NE(shoot(s.run, d3d, "direct3d11", true).find("renderer direct3d11"), std::string::npos) << s.screen;
        EXPECT_NE(shoot(s.run, gl, "opengl", true).find("renderer opengl"), std::string::npos) << s.screen;
        const Difference d = difference(Surface(d3d), Surface(gl));
        std::printf("%s: %ld of %ld pixels differ, worst tile %.1f%%\n", s.screen, d.pixels, d.total,
                    d.worst_tile * 100.0);
        EXPECT_LT(d.pixels * 100, d.total) << s.screen << ": more than 1% of the pixels differ";
        EXPECT_LT(d.worst_tile, 0.5) << s.screen << ": a whole area differs";
        if (::testing::Test::HasFailure()) {
            // Kept for a look: the test's folder goes with it.
            const std::string stem = (fs::path(::testing::TempDir()) / "renderer-").string() + std::to_string(&s - screens);
            fs::copy_file(d3d, stem + "-direct3d11.bmp", fs::copy_options::overwrite_existing);
            fs::copy_file(gl, stem + "-opengl.bmp", fs::copy_options::overwrite_existing);
        }
    }
}

} // namespace
