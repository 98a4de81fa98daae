// The build monitor as a user sees it: the real program on prepared events files (and on a live cft-fake-build),
// judged by the colours at the places where the layout puts the step markers, the main card's border and the bar.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <signal.h>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.hpp"
#include "screen_layout.hpp"
#include "test_files.hpp"
#include "ui/panel_logic.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;
using namespace screen_layout;
using fixtures::wait_limit;
using fixtures::wait_until;

namespace {

enum class Marker { Pending, Current, Done, Failed };

const char* marker_name(Marker m)
{
    switch (m) {
    case Marker::Pending:
        return "pending";
    case Marker::Current:
        return "current";
    case Marker::Done:
        return "done";
    case Marker::Failed:
        return "failed";
    }
    return "?";
}

struct Screen {
    SDL_Surface* surface = nullptr;
    ~Screen() { SDL_DestroySurface(surface); }

    SDL_Color at(int x, int y) const
    {
        SDL_Color c{};
        SDL_ReadSurfacePixel(surface, x, y, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
};

bool is_gold(SDL_Color c)
{
    return c.r > 180 && c.g > 140 && c.b < 140;
}
bool is_red(SDL_Color c)
{
    return c.r > 160 && c.g < 110 && c.b < 110;
}
bool is_bar_fill(SDL_Color c) // dark gold to gold, perhaps brightened by the shine
{
    return c.r > 150 && c.g > 100 && c.r > c.b + 60;
}

// A filled diamond covers the point 6 px right of its centre; the current step's outline (half 9 to 12) leaves
// it dark around its small inner diamond.
Marker marker_at(const Screen& screen, float cx, float cy)
{
    const SDL_Color centre = screen.at(static_cast<int>(cx), static_cast<int>(cy));
    const SDL_Color side = screen.at(static_cast<int>(cx) + 6, static_cast<int>(cy));
    if (is_red(centre)) return Marker::Failed;
    if (!is_gold(centre)) return Marker::Pending;
    return is_gold(side) ? Marker::Done : Marker::Current;
}

std::vector<Marker> rail_markers(const Screen& screen, int steps)
{
    const float pitch = rail_pitch(card_top, card_bottom, steps, 1.0f);
    std::vector<Marker> markers;
    for (int i = 0; i < steps; ++i)
        markers.push_back(marker_at(screen, rail_marker_x, step_centre_y(card_top, i, pitch, 1.0f)));
    return markers;
}

std::string describe(const std::vector<Marker>& markers)
{
    std::string text;
    for (Marker m : markers) text += std::string(marker_name(m)) + " ";
    return text;
}

// The main card's left border, a hairline normally and red after a failure.
bool main_border_is_red(const Screen& screen)
{
    for (int x = main_card_left - 1; x <= main_card_left + 1; ++x)
        if (is_red(screen.at(x, 400))) return true;
    return false;
}

// The first row of the main card whose left part is bar fill all along (text never is); -1 when there is none.
int bar_row(const Screen& screen)
{
    for (int y = static_cast<int>(card_top); y < static_cast<int>(card_bottom); ++y) {
        bool fill = true;
        for (int x = content_left + 6; x < content_left + 200 && fill; x += 7) fill = is_bar_fill(screen.at(x, y));
        if (fill) return y;
    }
    return -1;
}

// A Linux path as Wine's Z: drive shows it.
std::string windows_path(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
}

double now_seconds()
{
    return static_cast<double>(std::time(nullptr));
}

std::string start_event(double t)
{
    std::ostringstream line;
    line << std::fixed << R"({"type":"start","t":)" << t << R"(,"log":"C:\\CFT\\build\\log.txt","steps":[)"
         << R"({"id":"check","label":"Checking your files"},{"id":"tools","label":"Getting the build tools"},)"
         << R"({"id":"update","label":"Unpacking update 1.5.0"},)"
         << R"({"id":"translate","label":"Translating the game's code to C"},)"
         << R"({"id":"compile","label":"Compiling the game"},{"id":"finish","label":"Finishing the game folder"}]})"
         << "\n";
    return line.str();
}

std::string step_event(const char* id, double t)
{
    std::ostringstream line;
    line << std::fixed << R"({"type":"step","id":")" << id << R"(","t":)" << t << "}\n";
    return line.str();
}

// Whether the events text has the step event of this step (the start event names every step too).
bool has_step_event(const std::string& events, const std::string& id)
{
    std::istringstream lines(events);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(R"({"type":"step")", 0) == 0 && line.find(R"("id":")" + id + '"') != std::string::npos)
            return true;
    return false;
}

class MonitorScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(program_under_test())) << program_under_test() << " was not built";
        events = folder / "build-events.jsonl";
    }

    void write_events(const std::string& text) { std::ofstream(events, std::ios::binary) << text; }

    // Runs the monitor on the events file until its screenshot and loads that; a copy named for the test (and the
    // case) stays in the test's temporary folder.
    void shoot(Screen& screen, int32_t pid = 0, const std::string& case_name = "")
    {
        const fs::path shot = folder / "shot.bmp";
        ProgramRun run;
        run.args = {"--events", events.string(), "--pid", std::to_string(pid)};
        run.env = {{"CFT_BUILD_UI_SCREENSHOT", shot.string()}};
        run.working_folder = folder.string();
        const ProgramResult result = run_program(run);
        ASSERT_FALSE(result.timed_out);
        ASSERT_EQ(result.exit_code, 0) << result.stderr_text;
        screen.surface = SDL_LoadBMP(shot.string().c_str());
        ASSERT_NE(screen.surface, nullptr) << "no screenshot";
        ASSERT_EQ(screen.surface->w, 1120);
        ASSERT_EQ(screen.surface->h, 700);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const fs::path keep =
            fs::path(::testing::TempDir()) / (name + (case_name.empty() ? "" : " - " + case_name) + ".bmp");
        fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
    }

    fixtures::TempFolder temp;
    fs::path folder = temp.path;
    fs::path events;
};

// One run of the monitor per events file: the rail's markers, the main card's border and how far the bar is filled.
TEST_F(MonitorScreensTest, TheRailTheCardAndTheBarShowWhatTheEventsSay)
{
    const double t0 = now_seconds() - 1800;
    std::string running = start_event(t0);
    double t = t0;
    for (const char* id : {"check", "tools", "update", "translate", "compile"}) running += step_event(id, t += 60);
    running += R"({"type":"progress","id":"compile","t":)" + std::to_string(t + 590) +
               R"(,"fraction":0.42,"done":1260,"total":3000,"eta":1500,"text":"Compiling",)"
               R"("files":["src/a.c","src/b.c","src/c.c","src/d.c","src/e.c"]})"
               "\n";
    const std::string done = start_event(t0) + step_event("compile", t0 + 100) + R"({"type":"done","t":)" +
                             std::to_string(t0 + 1500) +
                             R"(,"play":"C:\\CFT\\Jogar no PC\\cft.exe","folder":"C:\\CFT\\Jogar no PC"})"
                             "\n";
    const std::string failed = start_event(t0) + step_event("check", t0 + 1) + step_event("tools", t0 + 2) +
                               step_event("update", t0 + 3) + R"({"type":"error","t":)" + std::to_string(t0 + 200) +
                               R"(,"text":"The update package is damaged."})"
                               "\n";
    using M = Marker;
    const struct {
        const char* what;
        std::string events;
        std::vector<Marker> markers;
        bool red;
        double bar; // the fill's end as a share of the bar; negative: no bar is looked for
    } cases[] = {
        {"waiting for the start", "", {M::Pending, M::Pending, M::Pending, M::Pending, M::Pending, M::Pending}, false,
         -1.0},
        {"compiling at 42%", running, {M::Done, M::Done, M::Done, M::Done, M::Current, M::Pending}, false, 0.42},
        {"done", done, {M::Done, M::Done, M::Done, M::Done, M::Done, M::Done}, false, 1.0},
        {"failed in the third step", failed, {M::Done, M::Done, M::Failed, M::Pending, M::Pending, M::Pending}, true,
         -1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.events.empty())
            fs::remove(events); // no file yet
        else
            write_events(c.events);
        Screen screen;
        shoot(screen, 0, c.what);
        if (screen.surface == nullptr) continue;
        EXPECT_EQ(rail_markers(screen, 6), c.markers) << describe(rail_markers(screen, 6));
        EXPECT_EQ(main_border_is_red(screen), c.red);
        if (c.bar < 0.0) continue;
        const int bar = bar_row(screen);
        ASSERT_GE(bar, 0) << "no bar fill in the main card";
        const int fill_end = content_left + 3 + static_cast<int>((content_right - content_left - 6) * c.bar);
        EXPECT_TRUE(is_bar_fill(screen.at(fill_end - 8, bar + 8))) << "the fill stops short";
        if (c.bar >= 1.0) continue;
        EXPECT_FALSE(is_bar_fill(screen.at(fill_end + 8, bar + 8))) << "the fill runs past " << c.bar;
        EXPECT_FALSE(is_bar_fill(screen.at(content_right - 8, bar + 8)));
    }
}

TEST_F(MonitorScreensTest, KilledBuildIsVanishedAtItsStep)
{
    if (runs_under_wine()) GTEST_SKIP() << "the watched pid is a Linux process";
    const char* fake_build = std::getenv("CFT_FAKE_BUILD");
    ASSERT_NE(fake_build, nullptr);
    const fs::path scenario = folder / "scenario.txt";
    std::ofstream(scenario) << "start\nstep check\nstep tools\nstep update\nstep translate\nhang\n";

    ProgramRun run;
    run.env = {{"CFT_EVENTS", events.string()}, {"CFT_FAKE_SCENARIO", scenario.string()}};
    ChildProcess* build = start_command({fake_build}, run);
    ASSERT_NE(build, nullptr);
    const auto pid = static_cast<int>(command_pid(build));
    const bool at_translate = wait_until([&] { return has_step_event(fixtures::read_text(events), "translate"); },
                                         wait_limit, "the build's step event of translate");
    end_command(build);
    ASSERT_TRUE(at_translate) << fixtures::read_text(events);

    Screen screen;
    shoot(screen, pid);
    const std::vector<Marker> expected{Marker::Done,   Marker::Done,    Marker::Done,
                                       Marker::Failed, Marker::Pending, Marker::Pending};
    EXPECT_EQ(rail_markers(screen, 6), expected) << describe(rail_markers(screen, 6));
    EXPECT_TRUE(main_border_is_red(screen));
}

TEST_F(MonitorScreensTest, FollowsALiveBuildToItsSuccessScreen)
{
    // Under Wine both are Windows programs: the build starts the monitor by its Windows path.
    const char* fake_build = std::getenv("CFT_FAKE_BUILD");
    ASSERT_NE(fake_build, nullptr);
    // The script starts the monitor itself, then builds for about half a second; the screenshot comes after
    // 60 frames of at least 33 ms, when the monitor must have seen the done event.
    const fs::path scenario = folder / "scenario.txt";
    std::ofstream(scenario) << "start\nmonitor\nstep check\nsleep 50\nstep tools\nsleep 50\nstep update\n"
                               "step translate\nunits compile total=40 per=5 every=40\nstep finish\nsleep 50\n"
                               "done play=/nonexistent/cft folder=/nonexistent\n";
    const fs::path shot = folder / "shot.bmp";
    ProgramRun run;
    run.program = fake_build;
    run.env = {{"CFT_EVENTS", events.string()},
               {"CFT_FAKE_SCENARIO", scenario.string()},
               {"CFT_MONITOR", runs_under_wine() ? windows_path(program_under_test()) : program_under_test()},
               {"CFT_BUILD_UI_SCREENSHOT", shot.string()}};
    const ProgramResult build = run_program(run);
    ASSERT_EQ(build.exit_code, 0) << build.stderr_text;
    // The monitor goes on after the build; its screenshot is whole once it loads (a part-written one does not).
    Screen screen;
    ASSERT_TRUE(wait_until([&] { return (screen.surface = SDL_LoadBMP(shot.string().c_str())) != nullptr; }, wait_limit,
                           "the monitor's whole screenshot", std::chrono::milliseconds(50)));
    for (Marker m : rail_markers(screen, 6)) EXPECT_EQ(m, Marker::Done) << describe(rail_markers(screen, 6));
    const int bar = bar_row(screen);
    ASSERT_GE(bar, 0);
    EXPECT_TRUE(is_bar_fill(screen.at(content_right - 8, bar + 8))) << "no full bar: not the success screen";
    EXPECT_FALSE(main_border_is_red(screen));
}

// A minimized window draws nothing but goes on following the build: the end still flashes the window (X11's urgency
// hint), the end screen is there once it is shown again, and a quit request still ends it.
TEST_F(MonitorScreensTest, AHiddenMonitorKeepsFollowingTheBuild)
{
    if (runs_under_wine()) GTEST_SKIP() << "Wine minimizes its windows itself, not through the X server";
    if (shell("command -v xdotool > /dev/null && command -v xprop > /dev/null && command -v import > /dev/null") != 0)
        GTEST_SKIP() << "needs xdotool, xprop and ImageMagick's import";
    const double t = now_seconds();
    write_events(start_event(t - 30) + step_event("check", t - 29));

    ProgramRun run;
    run.args = {"--events", events.string()};
    run.env = {{"CFT_BUILD_UI_SCREENSHOT", std::nullopt}};
    run.working_folder = folder.string();
    ChildProcess* monitor = start_command({}, run);
    ASSERT_NE(monitor, nullptr);
    std::string window;
    ASSERT_TRUE(window_of_process(command_pid(monitor), window));
    const std::string urgent = "xprop -id " + window + " WM_HINTS | grep -q urgency";
    ASSERT_EQ(shell("xdotool windowunmap --sync " + window), 0); // X11 has no minimize without a window manager
    EXPECT_NE(shell(urgent), 0);

    std::ofstream(events, std::ios::app) << R"({"type":"error","t":)" << std::fixed << t
                                         << R"(,"text":"The compiler ran out of memory."})" << "\n";
    EXPECT_TRUE(wait_until([&] { return shell(urgent) == 0; }, wait_limit, "the hidden window to flash at the end",
                           std::chrono::milliseconds(50)));

    ASSERT_EQ(shell("xdotool windowmap --sync " + window), 0);
    const fs::path shot = folder / "shown.bmp";
    EXPECT_TRUE(wait_until(
        [&] {
            Screen screen;
            return shell("import -window " + window + " '" + shot.string() + "'") == 0 &&
                   (screen.surface = SDL_LoadBMP(shot.string().c_str())) != nullptr && main_border_is_red(screen);
        },
        wait_limit, "the failure screen, drawn once the window is shown", std::chrono::milliseconds(200)));

    ASSERT_EQ(shell("xdotool windowunmap --sync " + window), 0);
    kill(static_cast<pid_t>(command_pid(monitor)), SIGTERM); // SDL makes it a quit request
    EXPECT_EQ(wait_command(monitor, fixtures::wait_limit_ms), std::optional<int>(0));
    end_command(monitor);
}

} // namespace
