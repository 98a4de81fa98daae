// The look at the chosen files runs beside the window: a look that a file system holds up (a gate here) leaves every
// turn short, the row it is at says "checking...", no second look starts meanwhile, and the verdict comes on a later
// turn, only for the choices it was for.
#include "setup/background/choice_look.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "game_files.hpp"
#include "setup/build_flow.hpp"
#include "setup/choice_updates.hpp"
#include "setup/setup_state.hpp"
#include "test_files.hpp"
#include "text/texts.hpp"
#include "look_turns.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

constexpr int32_t base_choice = 0;
constexpr int32_t update_choice = 1;
constexpr int32_t dlc_choice = 3;

class StalledLook : public ::testing::Test {
public: // the cases reach in
    void SetUp() override
    {
        state.places = setup_places_in(utf8(temp.path / "CFT Recomp"), utf8(temp.path / "data"));
        fs::create_directories(from_utf8(state.places.setup_folder));
        state.place_system.disk_space = [](const std::string&) { return std::optional<DiskSpace>(); };
        write_package(temp.path / "dump" / "base.nsp", us_base);
        write_package(temp.path / "dump" / "update.nsp", us_update);
        write_keys(temp.path / "dump" / "prod.keys");
        write_package(temp.path / "jp" / "base.nsp", jp_base);
        write_package(temp.path / "dlc" / "one.nsp", us_dlc + 1);
        write_package(temp.path / "dlc" / "two.nsp", us_dlc + 2);
        state.choices = {at("dump/base.nsp"), at("dump/update.nsp"), at("dump/prod.keys"), ""};
        judge_choices(state); // as start-up does before the window shows
        ASSERT_TRUE(choices_ready(state.evaluation));
        state.files_looked_at = start;
    }
    std::string at(const char* name) const { return utf8(temp.path / name); }
    void turn(double now, bool focus_gained = false) { follow_chosen_files(state, now, focus_gained); }
    // The rows the same choices get when judged at once.
    FileRows judged_at_once() const
    {
        ChoiceEvaluation evaluation;
        evaluate_choices(evaluation, state.choices);
        return file_rows(state.choices, evaluation);
    }
    testing::AssertionResult answered(double& now)
    {
        return wait_until(
            [&] {
                turn(now += 0.1);
                return !look_running(state.looks.run) && state.evaluation.evaluated == state.choices;
            },
            wait_limit, "the look to answer", std::chrono::milliseconds(1));
    }

    static constexpr double start = 100.0;
    TempFolder temp;
    SetupState state;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(StalledLook, TurnsGoOnAndTheRowSaysChecking)
{
    const struct {
        const char* what;
        std::function<void(StalledLook&)> change;
        double first_turn; // the look begins on it
        int32_t stuck_at;
    } cases[] = {
        {"the look on the clock, stuck at the update", [](StalledLook&) {}, start + chosen_files_look_seconds,
         update_choice},
        {"another base game chosen, stuck at its header",
         [](StalledLook& t) { t.state.choices.base = t.at("jp/base.nsp"); }, start + 0.1, base_choice},
        {"a DLC folder chosen, stuck at its listing", [](StalledLook& t) { t.state.choices.dlc_dir = t.at("dlc"); },
         start + 0.1, dlc_choice},
    };
    for (const auto& c : cases) {
        SetUp();
        gate = std::make_shared<Gate>();
        state.looks.run.work = gated_look(gate, c.stuck_at);
        c.change(*this);
        double now = c.first_turn;
        turn(now);
        ASSERT_TRUE(look_running(state.looks.run)) << c.what;
        const uint64_t begun = state.looks.run.begun;
        ASSERT_TRUE(wait_until([&] { return gate->count(&Gate::reached) == 1; }, wait_limit, "the look to stall"));

        EXPECT_NE((shown_rows(state, now).*choice_specs[c.stuck_at].row).text, tr(TextId::verdict_checking))
            << c.what << ": a look of a moment says nothing yet";
        // Turns past the next look's time and a window that gains focus: each returns, and no look is added.
        for (int i = 0; i < 30; ++i) turn(now += 0.1, i == 10);
        EXPECT_EQ(state.looks.run.begun, begun) << c.what;
        const FileRows rows = shown_rows(state, now);
        const FileRowStatus& stuck = rows.*choice_specs[c.stuck_at].row;
        EXPECT_EQ(stuck.text, tr(TextId::verdict_checking)) << c.what;
        EXPECT_FALSE(stuck.good) << c.what;
        EXPECT_TRUE(stuck.pending) << c.what << ": drawn as a row that waits, not as a fault";
        EXPECT_EQ(rows_ready(rows), choice_specs[c.stuck_at].optional) << c.what << ": no build from a row not known";
        EXPECT_EQ(rows.keys.text, tr(TextId::verdict_keys_found)) << c.what << ": a row not looked at keeps its verdict";

        gate->let_through();
        ASSERT_TRUE(answered(now)) << c.what;
        const FileRows expected = judged_at_once();
        const FileRows after = shown_rows(state, now);
        for (const ChoiceSpec& spec : choice_specs) {
            EXPECT_EQ((after.*spec.row).text, (expected.*spec.row).text) << c.what;
            EXPECT_EQ((after.*spec.row).good, (expected.*spec.row).good) << c.what;
        }
    }
}

// A look of choices that changed while it ran is not applied: the next look judges the choices as they are.
TEST_F(StalledLook, AnAnswerForOtherChoicesIsPassedOver)
{
    state.looks.run.work = gated_look(gate, base_choice);
    state.choices.base = at("jp/base.nsp");
    double now = start + 0.1;
    turn(now);
    ASSERT_TRUE(wait_until([&] { return gate->count(&Gate::reached) == 1; }, wait_limit, "the look to stall"));
    state.choices.base = at("dump/update.nsp"); // chosen again meanwhile
    turn(now += 0.1);
    gate->let_through();
    ASSERT_TRUE(answered(now));
    EXPECT_EQ(state.looks.run.begun, 2u);
    EXPECT_EQ(state.evaluation.base.verdict.kind, PackageKind::UpdatePackage);
    EXPECT_EQ(shown_rows(state, now).base.text, tr(TextId::verdict_update_not_base));
}

// A build start looks once more without waiting on it: the start waits for the answer on later turns, and a file cut
// short meanwhile keeps the build from starting.
TEST_F(StalledLook, ABuildStartWaitsForItsLookOnLaterTurns)
{
    state.looks.run.work = gated_look(gate, base_choice);
    fs::resize_file(temp.path / "dump" / "base.nsp", 1024);
    ask_build_start(state);
    ASSERT_TRUE(wait_until([&] { return gate->count(&Gate::reached) == 1; }, wait_limit, "the look to stall"));
    double now = start;
    for (int i = 0; i < 30; ++i) {
        turn(now += 0.1);
        poll_build_start(state, now);
    }
    EXPECT_TRUE(build_start_waiting(state));
    EXPECT_EQ(state.view.screen, SetupScreen::Files);
    EXPECT_FALSE(state.run.running);
    EXPECT_EQ(state.looks.run.begun, 1u);

    gate->let_through();
    ASSERT_TRUE(wait_until(
        [&] {
            turn(now += 0.1);
            poll_build_start(state, now);
            return !build_start_waiting(state);
        },
        wait_limit, "the start to go on", std::chrono::milliseconds(1)));
    EXPECT_EQ(state.view.screen, SetupScreen::Files);
    EXPECT_EQ(state.notice.text, tr(TextId::files_changed_at_start));
    EXPECT_FALSE(state.run.running);
    EXPECT_TRUE(package_incomplete(state.evaluation.base.facts));
}

// At exit a look that hangs is left behind: the record goes, and the worker, let through later, ends on what it owns.
TEST_F(StalledLook, ALookBlockedAtExitIsLeftBehind)
{
    auto leaving = std::make_unique<SetupState>();
    leaving->choices = state.choices;
    leaving->looks.run.work = gated_look(gate, update_choice);
    follow_chosen_files(*leaving, start, true);
    ASSERT_TRUE(wait_until([&] { return gate->count(&Gate::reached) == 1; }, wait_limit, "the look to stall"));
    leaving.reset(); // returns while the look hangs
    gate->let_through();
    EXPECT_TRUE(wait_until([&] { return gate->count(&Gate::passed) == 1; }, wait_limit, "the left look to end"));
}

} // namespace
