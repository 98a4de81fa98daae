// The files screen's turns keep its verdicts true: the chosen files are looked at on disk every few seconds and when
// the window gains focus, and a build start looks once more.
#include "setup/choice_updates.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "game_files.hpp"
#include "setup/build_flow.hpp"
#include "setup/setup_mode.hpp"
#include "setup/setup_state.hpp"
#include "test_files.hpp"
#include "text/texts.hpp"
#include "look_turns.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

TEST(ChosenFilesLook, EveryFewSecondsAndWhenTheWindowGainsFocus)
{
    SetupState state;
    const struct {
        double now;
        bool focus_gained;
        DiskLook expected;
    } turns[] = {
        {10.0, false, DiskLook::Look}, // the first turn
        {10.5, false, DiskLook::Skip},
        {10.0 + chosen_files_look_seconds - 0.01, false, DiskLook::Skip},
        {10.0 + chosen_files_look_seconds, false, DiskLook::Look},
        {12.0, true, DiskLook::Look}, // back from the file manager: at once
        {12.1, false, DiskLook::Skip},
        {12.2, true, DiskLook::Look},
    };
    for (const auto& turn : turns)
        EXPECT_EQ(disk_look_due(state, turn.now, turn.focus_gained), turn.expected) << turn.now;
}

class ChosenFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.places = setup_places_in(utf8(temp.path / "CFT Recomp"), utf8(temp.path / "data"));
        fs::create_directories(from_utf8(state.places.setup_folder));
        write_package(temp.path / "dump" / "base.nsp", us_base, 4u << 20);
        fs::resize_file(temp.path / "dump" / "base.nsp", 1u << 20); // still being copied
        write_package(temp.path / "dump" / "update.nsp", us_update);
        write_keys(temp.path / "dump" / "prod.keys");
        state.choices = {at("base.nsp"), at("update.nsp"), at("prod.keys"), ""};
    }
    std::string at(const char* name) { return utf8(temp.path / "dump" / name); }

    TempFolder temp;
    SetupState state;
};

// A base that finishes copying while the files screen shows turns good on the screen's own turns, without being
// chosen again; cut short again, it turns back.
TEST_F(ChosenFiles, TheScreenFollowsACopyThatFinishes)
{
    const auto base_ready = [&] {
        EXPECT_TRUE(setup_update(state, nullptr, WindowInput{}));
        return choices_ready(state.evaluation);
    };
    ASSERT_TRUE(settle_looks(state, base_ready));
    EXPECT_FALSE(choices_ready(state.evaluation));
    EXPECT_TRUE(package_incomplete(state.evaluation.base.facts));

    write_package(temp.path / "dump" / "base.nsp", us_base, 4u << 20);
    EXPECT_TRUE(wait_until(base_ready, wait_limit, "the finished base to be judged again",
                           std::chrono::milliseconds(20)));

    fs::resize_file(temp.path / "dump" / "base.nsp", 2u << 20);
    EXPECT_TRUE(wait_until([&] { return !base_ready(); }, wait_limit, "the cut base to be judged again",
                           std::chrono::milliseconds(20)));
}

// A file cut short after the screen last looked: the build does not start, and the files screen says why.
TEST_F(ChosenFiles, ABuildStartLooksOnceMore)
{
    write_package(temp.path / "dump" / "base.nsp", us_base, 4u << 20);
    judge_choices(state);
    ASSERT_TRUE(choices_ready(state.evaluation));
    fs::resize_file(temp.path / "dump" / "base.nsp", 3u << 20);
    state.view.screen = SetupScreen::Stopped; // "Build again" starts from here
    start_build(state);
    EXPECT_EQ(state.view.screen, SetupScreen::Files);
    EXPECT_EQ(state.notice.text, tr(TextId::files_changed_at_start));
    EXPECT_FALSE(state.run.running);
    EXPECT_EQ(state.run.process, nullptr);
    EXPECT_TRUE(package_incomplete(state.evaluation.base.facts));
}

} // namespace
