// Setup's frames without a window: the close request on each screen, the stop confirmation, and the keyboard on the
// end screens (Enter acts on the focused primary button).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "headless_imgui.hpp"
#include "screen_layout.hpp"
#include "platform/tree_lock.hpp"
#include "setup/build_flow.hpp"
#include "setup/check_flow.hpp"
#include "setup/choice_updates.hpp"
#include "setup/setup_mode.hpp"
#include "game_files.hpp"
#include "test_files.hpp"
#include "look_turns.hpp"
#include "wait_until.hpp"

namespace {

class SetupScreens : public ::testing::Test {
protected:
    void SetUp() override { ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard; }
    void TearDown() override { close_build_handles(state.run); }

    bool frame(bool quit = false)
    {
        HeadlessImGui::new_frame();
        ImGui::LogToBuffer();
        WindowInput input;
        input.quit_requested = quit;
        const bool keep = setup_update(state, nullptr, input) && draw_setup(state, nullptr, 1.0f);
        last_text = ImGui::GetCurrentContext()->LogBuffer.c_str();
        ImGui::LogFinish();
        HeadlessImGui::end_frame();
        return keep;
    }
    const std::string& frame_text() const { return last_text; } // every text of the last frame
    // Frames until the look at the chosen files (or the one a build start waits for) has answered.
    void settle() { ASSERT_TRUE(settle_looks(state, [&] { frame(); })); }
    bool press(ImGuiKey key)
    {
        ImGui::GetIO().AddKeyEvent(key, true);
        bool keep = frame();
        ImGui::GetIO().AddKeyEvent(key, false);
        keep = frame() && keep;
        return keep;
    }
    bool prompt_open() const { return ImGui::GetCurrentContext()->OpenPopupStack.Size > 0; }
    // A ready set of game files in folder: base game, update and keys.
    static FileChoices put_game(const std::filesystem::path& folder)
    {
        fixtures::write_package(folder / "base.nsp", fixtures::us_base);
        fixtures::write_package(folder / "update.nsp", fixtures::us_update);
        fixtures::write_keys(folder / "prod.keys");
        return {fixtures::utf8(folder / "base.nsp"), fixtures::utf8(folder / "update.nsp"),
                fixtures::utf8(folder / "prod.keys"), ""};
    }

    HeadlessImGui imgui{ImVec2(1120, 700)};
    std::string last_text;
    SetupState state;
};

TEST_F(SetupScreens, AClosedWindowEndsSetupAtOnceUnlessABuildRuns)
{
    for (const SetupScreen screen : {SetupScreen::Files, SetupScreen::Ready, SetupScreen::Stopped}) {
        state.view.screen = screen;
        EXPECT_FALSE(frame(true)) << static_cast<int>(screen);
        EXPECT_FALSE(prompt_open());
    }
    state.view.screen = SetupScreen::Building; // as a build would; no process behind it
    EXPECT_TRUE(frame(true));
    EXPECT_TRUE(prompt_open()) << "Stop the build?";
    EXPECT_FALSE(state.view.stop_prompt) << "asked once";
    EXPECT_TRUE(frame());
    EXPECT_TRUE(press(ImGuiKey_Enter)) << "Keep building has the focus";
    EXPECT_FALSE(prompt_open());
    EXPECT_EQ(state.view.screen, SetupScreen::Building);

    EXPECT_TRUE(frame(true));
    EXPECT_TRUE(frame());
    ImGui::GetIO().AddKeyEvent(ImGuiKey_RightArrow, true);
    frame();
    ImGui::GetIO().AddKeyEvent(ImGuiKey_RightArrow, false);
    frame();
    EXPECT_FALSE(press(ImGuiKey_Enter)) << "Stop and close ends the program";
    EXPECT_TRUE(imgui.errors.empty()) << imgui.errors.front();
}

TEST_F(SetupScreens, TheStopQuestionGoesWhenTheBuildEnds)
{
    state.view.screen = SetupScreen::Building; // as a build would; no process behind it
    EXPECT_TRUE(frame(true));
    ASSERT_TRUE(prompt_open());
    state.view.screen = SetupScreen::Ready; // the build was judged while the question was up
    EXPECT_TRUE(frame());
    EXPECT_TRUE(frame());
    EXPECT_FALSE(prompt_open()) << "nothing left to stop";
    EXPECT_TRUE(press(ImGuiKey_Enter)) << "Enter reaches the screen, not a stale Stop and close";
}

// Play pressed again right after it started the game starts no second one; a while later it does.
TEST_F(SetupScreens, PlayPressedTwiceStartsOneGame)
{
    fixtures::TempFolder temp;
    state.places.game_exe = fixtures::utf8(temp.path / "cft.exe");
    state.places.game_folder = fixtures::utf8(temp.path);
    fixtures::write_file(temp.path / "cft.exe", "MZ");
    static int started = 0;
    started = 0;
    state.opener = [](const std::string&, const std::string&) {
        ++started;
        return true;
    };
    state.view.screen = SetupScreen::Ready;
    state.view.focus_primary = true;
    frame();
    frame();
    press(ImGuiKey_Enter);
    EXPECT_EQ(started, 1);
    press(ImGuiKey_Enter);
    press(ImGuiKey_Enter);
    EXPECT_EQ(started, 1) << "a second game while the first starts";
    EXPECT_EQ(state.notice.text, "");
    for (int i = 0; i < 200; ++i) frame(); // 3 s and more of frames at 60 a second
    state.view.focus_primary = true; // the focus left the button while it was held
    frame();
    press(ImGuiKey_Enter);
    EXPECT_EQ(started, 2) << "Play works again";
}

TEST_F(SetupScreens, EnterOnTheReadyScreenPlays)
{
    state.view.screen = SetupScreen::Ready;
    state.places.game_exe = "/nonexistent/Jogar no PC/cft.exe";
    state.view.focus_primary = true;
    frame();
    EXPECT_FALSE(state.view.focus_primary) << "Play took the focus";
    frame();
    press(ImGuiKey_Enter);
    EXPECT_EQ(state.notice.text, "The game could not be started: /nonexistent/Jogar no PC/cft.exe");
    EXPECT_EQ(state.view.screen, SetupScreen::Ready);
}

TEST_F(SetupScreens, TheFilesScreenKeepsTheFocusRequestUntilTheChoicesAreReady)
{
    state.view.screen = SetupScreen::Files;
    state.view.focus_primary = true;
    frame();
    frame();
    EXPECT_TRUE(state.view.focus_primary) << "Build the game is disabled: nothing to focus yet";
    press(ImGuiKey_Enter);
    EXPECT_EQ(state.view.screen, SetupScreen::Files) << "a disabled button never acts";
    EXPECT_EQ(state.notice.text, "");
}

// A hidden or covered window draws nothing, yet its turns judge the choices and the place: the files screen's verdicts
// and notes never wait for a frame to be drawn.
// A look that the file system holds up never holds a frame: the row it is at says "checking..." (and is not named as
// missing), and a build start asked for meanwhile says on its button that it looks first.
TEST_F(SetupScreens, FramesGoOnWhileALookHangs)
{
    fixtures::TempFolder temp;
    state.choices = put_game(temp.path / "dump");
    std::filesystem::create_directories(temp.path / "setup");
    state.places = setup_places_in(fixtures::utf8(temp.path / "setup"), fixtures::utf8(temp.path / "data"));
    state.view.screen = SetupScreen::Files;
    judge_choices(state); // as start-up does before the window shows
    const auto gate = std::make_shared<Gate>();
    state.looks.run.work = gated_look(gate, 1); // at the update
    state.files_looked_at = -1e9;               // a look is due
    frame();
    ASSERT_TRUE(fixtures::wait_until([&] { return gate->count(&Gate::reached) == 1; }, fixtures::wait_limit,
                                     "the look to stall"));
    ASSERT_TRUE(fixtures::wait_until(
        [&] {
            frame();
            return frame_text().find("checking...") != std::string::npos;
        },
        fixtures::wait_limit, "the row to say it is being looked at", std::chrono::milliseconds(10)));
    EXPECT_EQ(frame_text().find("Still needed"), std::string::npos) << frame_text();
    ask_build_start(state);
    frame();
    EXPECT_NE(frame_text().find("Looking at the files..."), std::string::npos) << frame_text();
    EXPECT_EQ(state.view.screen, SetupScreen::Files);

    gate->let_through();
    settle();
    EXPECT_EQ(frame_text().find("checking..."), std::string::npos) << frame_text();
    EXPECT_TRUE(state.view.screen == SetupScreen::Building || !state.notice.text.empty())
        << "the start went on once its look answered";
    close_build_handles(state.run);
}

TEST_F(SetupScreens, TheChoicesAreJudgedWithoutAFrameDrawn)
{
    fixtures::TempFolder temp;
    state.choices = put_game(temp.path / "dump");
    std::filesystem::create_directories(temp.path / "setup");
    state.places = setup_places_in(fixtures::utf8(temp.path / "setup"), fixtures::utf8(temp.path / "data"));
    state.place_system.can_write_in = [](const std::string&) { return false; };
    state.view.screen = SetupScreen::Files;
    ASSERT_TRUE(settle_looks(state, [&] { ASSERT_TRUE(setup_update(state, nullptr, WindowInput{})); }));
    EXPECT_EQ(state.evaluation.evaluated, state.choices);
    EXPECT_TRUE(choices_ready(state.evaluation));
    EXPECT_TRUE(state.place.cannot_write) << "the place was looked at with the choices";
}

// While a folder search runs the screen says so with its count, and the build waits for what it finds.
TEST_F(SetupScreens, AFolderSearchIsShownAndHoldsTheBuild)
{
    fixtures::TempFolder temp;
    const std::filesystem::path dump = temp.path / "dump";
    state.choices = put_game(dump);
    state.places.settings_path = fixtures::utf8(temp.path / "setup.ini");
    std::atomic<bool> released{false};
    state.search.work = [&](const SearchRequest& request, const SearchSignals& signals) {
        signals.packages_read = 1234;
        while (!released.load() && !signals.stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return request.before;
    };
    start_folder_search(state, {fixtures::utf8(dump)});
    ASSERT_TRUE(fixtures::wait_until([&] { return search_packages_read(state.search) != 0; }, fixtures::wait_limit,
                                     "the search to count its packages", std::chrono::milliseconds(1)));
    state.view.screen = SetupScreen::Files;
    state.view.focus_primary = true;
    frame();
    EXPECT_NE(frame_text().find("Searching... 1,234 packages read so far."), std::string::npos) << frame_text();
    EXPECT_TRUE(state.view.focus_primary) << "Build the game waits for the search";
    press(ImGuiKey_Enter);
    EXPECT_EQ(state.view.screen, SetupScreen::Files);

    released = true;
    finish_folder_search(state);
    settle();
    frame();
    EXPECT_EQ(frame_text().find("Searching"), std::string::npos);
    EXPECT_FALSE(state.view.focus_primary) << "ready: the build button took the focus";
}

// Notes on the place and the keys are shown under the choices, whole while there is room, the rest behind one line;
// only a folder that cannot be written to holds the build button.
TEST_F(SetupScreens, NotesUnderTheChoicesAndWhatHoldsTheBuild)
{
    fixtures::TempFolder temp;
    const std::filesystem::path dump = temp.path / "dump";
    fixtures::write_package(dump / "base.nsp", fixtures::us_base);
    fixtures::write_package(dump / "update.nsp", fixtures::us_update);
    fixtures::write_keys(dump / "prod.keys", 0, 10); // no master_key_0a
    state.places.setup_folder = fixtures::utf8(temp.path / "setup");
    std::filesystem::create_directories(temp.path / "setup");
    state.choices = {fixtures::utf8(dump / "base.nsp"), fixtures::utf8(dump / "update.nsp"),
                     fixtures::utf8(dump / "prod.keys"), ""};
    bool writable = true;
    state.place_system.can_write_in = [&](const std::string&) { return writable; };
    state.place_system.disk_space = [](const std::string&) { return std::optional<DiskSpace>(); };
    state.view.screen = SetupScreen::Files;
    state.view.focus_primary = true;
    settle();
    frame();
    EXPECT_NE(frame_text().find(old_keys_text(state.evaluation).substr(0, 40)), std::string::npos) << frame_text();
    EXPECT_FALSE(state.view.focus_primary) << "a warning does not hold the build";

    writable = false;
    state.place_system.onedrive_folders = {fixtures::utf8(temp.path)};
    state.place_system.disk_space = [](const std::string&) {
        return std::optional<DiskSpace>(DiskSpace{uint64_t{1} << 30, "C:"});
    };
    state.notice = {"notes.txt is not a game package or keys file.", NoticeKind::Problem};
    mark_unevaluated(state.evaluation); // as a change of the choices would
    state.view.focus_primary = true;
    settle();
    frame();
    EXPECT_TRUE(state.place.cannot_write);
    EXPECT_NE(frame_text().find("This folder cannot be written to."), std::string::npos) << frame_text();
    // Four notes: those shown whole and the count behind "+N more" add up; the notice stays.
    int shown = 0;
    for (const char* start : {"This folder cannot", "This folder is synced", "Only 1.0", "Your prod.keys may"})
        shown += frame_text().find(start) != std::string::npos ? 1 : 0;
    const std::size_t more = frame_text().find(" more (hover here to read)");
    ASSERT_NE(more, std::string::npos) << frame_text();
    EXPECT_EQ(shown + std::atoi(frame_text().c_str() + frame_text().rfind('+', more) + 1), 4) << frame_text();
    EXPECT_NE(frame_text().find("notes.txt is not"), std::string::npos) << frame_text();
    EXPECT_TRUE(state.view.focus_primary) << "Build the game is disabled";
    press(ImGuiKey_Enter);
    EXPECT_EQ(state.view.screen, SetupScreen::Files);

    // Pointed at, "+N more" shows the rest in a tooltip with room around its text. The pointer sweeps the card's
    // left part from top to bottom until a tooltip shows.
    const ImGuiWindow* tooltip = nullptr;
    for (float y = 0.0f; y < 700.0f && tooltip == nullptr; y += 6.0f) {
        ImGui::GetIO().AddMousePosEvent(screen_layout::content_left + 12.0f, y);
        frame();
        const ImGuiWindow* found = ImGui::FindWindowByName("##Tooltip_00");
        if (found != nullptr && found->Active) tooltip = found;
    }
    ASSERT_NE(tooltip, nullptr) << "no tooltip anywhere down the card";
    EXPECT_GE(tooltip->WindowPadding.x, 8.0f);
    EXPECT_GE(tooltip->WindowPadding.y, 5.0f);
    EXPECT_TRUE(imgui.errors.empty()) << imgui.errors.front();
}

// A screen that comes in place of another takes no mouse click at once: the second click of a double click, meant
// for the screen before, does not act on it. A key acts at once.
TEST_F(SetupScreens, AScreenThatJustCameTakesNoClickAtOnce)
{
    state.follower.model.error_text = "Disk full";
    const auto stopped_after_building = [&] {
        state.notice = {};
        state.view.screen = SetupScreen::Building;
        frame();
        state.view.screen = SetupScreen::Stopped; // as a build's end makes it
        frame();
    };
    const auto build_again_tried = [&] {
        settle(); // a start looks at the chosen files first
        return state.view.screen == SetupScreen::Building || !state.notice.text.empty();
    };
    const auto click = [&] {
        ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, true);
        frame();
        ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, false);
        frame();
    };
    // Where Build again is: the first item the pointer meets going down the primary buttons' column.
    state.view.screen = SetupScreen::Stopped;
    float y = 0.0f;
    for (; y < 700.0f; y += 4.0f) {
        ImGui::GetIO().AddMousePosEvent(screen_layout::primary_button_x + 10.0f, y);
        frame();
        if (ImGui::GetCurrentContext()->HoveredId != 0) break;
    }
    ASSERT_LT(y, 700.0f) << "no button under the pointer";

    stopped_after_building();
    click();
    EXPECT_FALSE(build_again_tried()) << "Build again took the double click's second click: " << state.notice.text;
    for (int i = 0; i < 30; ++i) frame(); // half a second of frames
    click();
    EXPECT_TRUE(build_again_tried()) << "Build again took no click";
    close_build_handles(state.run);

    stopped_after_building();
    state.view.focus_primary = true;
    frame();
    press(ImGuiKey_Enter);
    EXPECT_TRUE(build_again_tried()) << "a key pressed on the screen waits for nothing";
}

// "Stop checking" takes the place of "Check the files": a double click starts the check and leaves it running.
TEST_F(SetupScreens, ADoubleClickOnCheckTheFilesLeavesTheCheckRunning)
{
    const fixtures::TempFolder temp;
    state.choices = put_game(temp.path);
    fixtures::write_content_package(temp.path / "base.nsp", fixtures::us_base, {std::string(32u << 20, 'c'), "m"});
    const auto click = [&] {
        ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, true);
        frame();
        ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, false);
        frame();
    };
    // The check button is the lowest item of the right-hand column.
    frame();
    float y = 699.0f;
    for (; y > 300.0f; y -= 4.0f) {
        ImGui::GetIO().AddMousePosEvent(1000.0f, y);
        frame();
        if (ImGui::GetCurrentContext()->HoveredId != 0) break;
    }
    ASSERT_GT(y, 300.0f) << "no button under the pointer";
    for (int i = 0; i < 30; ++i) frame(); // the first screen's buttons have settled
    settle(); // the choices judged: a click starts the check at once

    click();
    ASSERT_TRUE(files_check_running(state.checks.run)) << "the first click starts the check";
    const double started = state.view.check_button_since;
    click(); // the double click's second click, on "Stop checking"
    EXPECT_TRUE(files_check_running(state.checks.run) && !files_check_stopping(state.checks.run))
        << "the second click stopped the check";
    EXPECT_EQ(state.view.check_button_since, started);

    for (int i = 0; i < 30; ++i) frame(); // half a second of frames
    click();
    EXPECT_NE(state.view.check_button_since, started) << "a later click acts (stops it, or checks again)";
    cancel_content_check(state);
}

TEST_F(SetupScreens, EnterOnTheStoppedScreenBuildsAgain)
{
    state.view.screen = SetupScreen::Stopped;
    state.follower.model.error_text = "Disk full";
    state.view.focus_primary = true;
    frame();
    frame();
    press(ImGuiKey_Enter);
    settle(); // a start looks at the chosen files first
    // A start was tried: it runs, or the notice says why not (here: no build folder to lock).
    EXPECT_TRUE(state.view.screen == SetupScreen::Building || !state.notice.text.empty());
}

// A cancelled build's reason already says that building again continues; the hint under it does not say it again.
TEST_F(SetupScreens, TheStoppedScreenSaysOnceThatBuildingAgainContinues)
{
    const auto count = [](const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    state.view.screen = SetupScreen::Stopped;
    for (const bool cancelled : {true, false}) {
        state.run.stopping = cancelled;
        state.follower.model.error_text = cancelled ? tr(TextId::cancelled) : "Disk full";
        frame();
        EXPECT_EQ(count(frame_text(), "continues where it stopped"), 1u) << frame_text();
        EXPECT_EQ(count(frame_text(), "attach the build log"), cancelled ? 0u : 1u) << frame_text();
    }
}

// Processes of the last build that could not be ended (they hold the build's lock): the stopped screen says so and
// Build again starts nothing until they are gone.
TEST_F(SetupScreens, LeftoverProcessesHoldBuildAgain)
{
    fixtures::TempFolder temp;
    state.places.build_lock_path = fixtures::utf8(temp.path / "build.lock");
    TreeLockTake taken = TreeLockTake::Unusable;
    TreeLock* leftover = take_tree_lock(state.places.build_lock_path, &taken); // stands in for such a process
    ASSERT_EQ(taken, TreeLockTake::Taken);
    state.view.screen = SetupScreen::Stopped;
    state.run.lock_path = state.places.build_lock_path;
    state.run.leftovers = true;
    state.view.focus_primary = true;
    frame();
    frame();
    EXPECT_NE(frame_text().find("Some processes of this build are still running"), std::string::npos) << frame_text();
    press(ImGuiKey_Enter);
    EXPECT_EQ(state.view.screen, SetupScreen::Stopped) << "nothing started beside them";
    EXPECT_EQ(state.notice.text, "");

    release_tree_lock(leftover);
    frame();
    EXPECT_EQ(frame_text().find("could not be ended"), std::string::npos) << "gone: nothing more to say";
    EXPECT_FALSE(state.run.leftovers);
}

TEST_F(SetupScreens, DropsCountOnlyOnTheFilesScreen)
{
    fixtures::TempFolder temp;
    fixtures::write_keys(temp.path / "prod.keys");
    state.places.settings_path = fixtures::utf8(temp.path / "setup.ini");
    WindowInput input;
    input.dragging = true;
    input.dropped = {fixtures::utf8(temp.path / "prod.keys")};
    for (const SetupScreen screen : {SetupScreen::Building, SetupScreen::Ready, SetupScreen::Stopped}) {
        state.view.screen = screen;
        EXPECT_TRUE(setup_update(state, nullptr, input));
        EXPECT_FALSE(state.view.drag_over) << static_cast<int>(screen);
        EXPECT_EQ(state.choices.keys, "") << static_cast<int>(screen);
    }
    state.view.screen = SetupScreen::Files;
    EXPECT_TRUE(setup_update(state, nullptr, input));
    EXPECT_TRUE(state.view.drag_over);
    EXPECT_EQ(state.choices.keys, input.dropped.front());
    EXPECT_TRUE(setup_frame_options(state, 0.0).highlight);
    input = {};
    EXPECT_TRUE(setup_update(state, nullptr, input));
    EXPECT_FALSE(setup_frame_options(state, 0.0).highlight) << "the drag ended";
}

} // namespace
