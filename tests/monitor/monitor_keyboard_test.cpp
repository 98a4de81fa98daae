// The end screens take the keyboard: the first button has the focus, so Enter acts at once.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "headless_imgui.hpp"
#include "monitor/monitor.hpp"

namespace {

// One whole ImGui frame around draw_monitor. A key event queued before the call is taken in when
// the frame begins, so whatever it changed in state can be checked as soon as this returns.
void run_frame(MonitorState& state)
{
    HeadlessImGui::new_frame();
    draw_monitor(state, 1.0f, ImGui::GetTime());
    HeadlessImGui::end_frame();
}

// Press and release go into separate frames, so that one frame sees the key go down and the next
// sees it up. Without the second frame the key would stay down and a later press would not count
// as a new one.
void press_enter(MonitorState& state)
{
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, true);
    run_frame(state);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, false);
    run_frame(state);
}

// Fills the model by hand: these tests never poll, so no events file or process is needed.
// current_step 1 is the index of Beta in the two steps.
MonitorState ended_monitor(BuildState ending)
{
    MonitorState state = make_monitor_state("unused.jsonl", 0);
    state.follower.model.started = true;
    state.follower.model.steps = {{"a", "Alpha"}, {"b", "Beta"}};
    state.follower.model.current_step = 1;
    state.follower.model.state = ending;
    return state;
}

// gtest builds a new fixture for each test, so focus, queued keys and the error list start afresh.
// The imgui member is constructed before SetUp runs, which GetIO relies on.
class MonitorKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard; }
    HeadlessImGui imgui{ImVec2(1120, 700)};
};

TEST_F(MonitorKeyboardTest, EnterOnTheSuccessScreenPlays)
{
    MonitorState state = ended_monitor(BuildState::Done); // no play path: Play can only fail
    run_frame(state);
    EXPECT_FALSE(state.focus_pending) << "Play took the focus";
    // ImGui applies a focus request after the frame that makes it, so one more frame runs before
    // Enter is pressed.
    run_frame(state);
    press_enter(state);
    EXPECT_EQ(state.notice.text, "The game could not be started from here: start it from ");
    EXPECT_FALSE(state.close_requested) << "a failed Play keeps the monitor open";
    EXPECT_TRUE(imgui.errors.empty()) << imgui.errors.front();
}

TEST_F(MonitorKeyboardTest, EnterOnTheFailureScreenCloses)
{
    for (BuildState ending : {BuildState::Failed, BuildState::Vanished}) {
        MonitorState state = ended_monitor(ending);
        run_frame(state);
        run_frame(state);
        EXPECT_FALSE(state.close_requested);
        press_enter(state);
        EXPECT_TRUE(state.close_requested) << static_cast<int>(ending);
    }
    EXPECT_TRUE(imgui.errors.empty()) << imgui.errors.front();
}

TEST_F(MonitorKeyboardTest, WhileRunningNothingTakesTheFocus)
{
    MonitorState state = ended_monitor(BuildState::Running);
    run_frame(state);
    run_frame(state);
    // ended_monitor leaves this flag as make_monitor_state set it; two frames of a running build
    // must not use it up.
    EXPECT_TRUE(state.focus_pending) << "kept for the end screen";
    press_enter(state);
    EXPECT_FALSE(state.close_requested);
    EXPECT_TRUE(imgui.errors.empty()) << imgui.errors.front();
}

// What the buttons hand to the desktop, instead of the real opener.
struct OpenerCalls {
    // Static, so record needs no object to be used as the opener. The list outlives a test, hence
    // the clear before each use.
    static inline std::vector<std::pair<std::string, std::string>> calls;
    static inline bool accept = true;
    static bool record(const std::string& target, const std::string& folder)
    {
        calls.emplace_back(target, folder);
        return accept;
    }
};

void press(MonitorState& state, ImGuiKey key)
{
    ImGui::GetIO().AddKeyEvent(key, true);
    run_frame(state);
    ImGui::GetIO().AddKeyEvent(key, false);
    run_frame(state);
}

TEST_F(MonitorKeyboardTest, ASuccessfulPlayClosesTheMonitor)
{
    MonitorState state = ended_monitor(BuildState::Done);
    state.follower.model.play_path = "C:\\CFT\\Jogar no PC\\cft.exe";
    state.follower.model.game_folder = "C:\\CFT\\Jogar no PC";
    state.opener = OpenerCalls::record;
    OpenerCalls::calls.clear();
    OpenerCalls::accept = true;
    run_frame(state);
    run_frame(state);
    press_enter(state);
    // ASSERT, not EXPECT: the lines below index the first call, which must exist.
    ASSERT_EQ(OpenerCalls::calls.size(), 1u);
    EXPECT_EQ(OpenerCalls::calls[0].first, state.follower.model.play_path);
    EXPECT_EQ(OpenerCalls::calls[0].second, state.follower.model.game_folder) << "started in the game folder";
    EXPECT_TRUE(state.close_requested) << "the game is up: nothing left to watch";
    EXPECT_EQ(state.notice.text, "");
}

TEST_F(MonitorKeyboardTest, TheGameFolderButtonOpensTheFolderOrNothing)
{
    for (const std::string& folder : {std::string("C:\\CFT\\Jogar no PC"), std::string()}) {
        MonitorState state = ended_monitor(BuildState::Done);
        state.follower.model.game_folder = folder;
        state.opener = OpenerCalls::record;
        OpenerCalls::calls.clear();
        run_frame(state);
        run_frame(state);
        // Without this step Enter would act on Play, which holds the focus first.
        press(state, ImGuiKey_RightArrow); // from Play to the folder button
        press_enter(state);
        if (folder.empty()) {
            EXPECT_TRUE(OpenerCalls::calls.empty()) << "an empty folder opens nothing";
        } else {
            ASSERT_EQ(OpenerCalls::calls.size(), 1u);
            // The folder is handed over as the target, and the second argument stays empty.
            EXPECT_EQ(OpenerCalls::calls[0], std::make_pair(folder, std::string()));
        }
        EXPECT_FALSE(state.close_requested) << "'" << folder << "'";
    }
}

} // namespace
