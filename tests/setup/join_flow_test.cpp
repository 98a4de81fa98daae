// "Join the parts" as setup drives it: which chosen package it joins, and what its end does to the choices and the
// screen's notice.
#include "setup/join_flow.hpp"

#include <gtest/gtest.h>

#include "game_files.hpp"
#include "setup/choices/settings.hpp"
#include "setup/setup_state.hpp"
#include "test_files.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

class JoinFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.places.settings_path = p("data/setup.ini");
        const std::string base = whole_package_bytes(us_base, 0x40000);
        write_split_parts(at("card/Base.nsp"), base, base.size() / 3 + 1);
        const std::string update = whole_package_bytes(us_update, 0x40000);
        write_split_parts(at("card/Update.nsp"), update, update.size() / 2 + 1);
        write_package(at("dump/update.nsp"), us_update);
        write_keys(at("dump/prod.keys"));
        state.choices = {p("card/Base.nsp"), p("card/Update.nsp"), p("dump/prod.keys"), ""};
    }
    fs::path at(const std::string& relative) { return (temp.path / from_utf8(relative)).make_preferred(); }
    std::string p(const std::string& relative) { return utf8(at(relative)); }
    std::optional<JoinTarget> to_join()
    {
        return package_to_join(state.choices, state.evaluation, file_rows(state.choices, state.evaluation));
    }
    // Drives the join as the window's turns do, until it has ended.
    void join_to_end()
    {
        evaluate_choices(state.evaluation, state.choices); // judged, as by the window's look
        start_part_join(state, 0.0);
        ASSERT_TRUE(wait_until([&] { return !joining(state) || poll_part_join(state); }, wait_limit, "the join's end"));
        poll_part_join(state);
    }

    TempFolder temp;
    SetupState state;
};

// The rows' order decides: the base game's parts first, then the update's; a row that is no joinable split package of
// its kind is passed over.
TEST_F(JoinFlow, TheFirstChosenSplitPackageIsJoined)
{
    evaluate_choices(state.evaluation, state.choices);
    EXPECT_EQ(to_join(),
              (JoinTarget{PickerKind::BaseGamePicker, p("card/Base.nsp")}));

    join_to_end();
    EXPECT_EQ(state.choices.base, p("card/Base (joined).nsp"));
    EXPECT_EQ(choices_from_ini(read_ini(state.places.settings_path)).base, state.choices.base) << "saved";
    EXPECT_EQ(state.notice, (Notice{"The parts were joined into Base (joined).nsp.", NoticeKind::Good}));
    EXPECT_EQ(read_text(at("card/Base (joined).nsp")), whole_package_bytes(us_base, 0x40000));

    evaluate_choices(state.evaluation, state.choices);
    EXPECT_EQ(to_join(),
              (JoinTarget{PickerKind::UpdatePicker, p("card/Update.nsp")}));
    join_to_end();
    evaluate_choices(state.evaluation, state.choices);
    EXPECT_FALSE(to_join());
    EXPECT_TRUE(choices_ready(state.evaluation)) << "whole packages now";

    // The base game's split folder chosen as the update: its row wants another kind, so nothing is joined for it.
    state.choices.update = p("card/Base.nsp");
    evaluate_choices(state.evaluation, state.choices);
    EXPECT_FALSE(to_join());
}

// A choice the user changed while the join ran stays as the user set it; the joined file stays beside the parts.
TEST_F(JoinFlow, AChoiceChangedMeanwhileIsKept)
{
    PartJoin& run = state.joins.run;
    run.chunk_bytes = 4096;
    bool changed = false;
    run.after_chunk = [&] {
        if (!changed) state.choices.base = p("dump/update.nsp"); // what the window's thread would do meanwhile
        changed = true;
    };
    join_to_end();
    EXPECT_EQ(state.choices.base, p("dump/update.nsp"));
    EXPECT_TRUE(fs::exists(at("card/Base (joined).nsp")));
}

TEST_F(JoinFlow, EveryEndSaysHowItWent)
{
    const struct {
        JoinResult result;
        NoticeKind kind;
        const char* text;
    } cases[] = {
        {{JoinOutcome::Stopped}, NoticeKind::Info, "Joining stopped. Nothing was kept."},
        {{JoinOutcome::PartChanged}, NoticeKind::Problem,
         "A part changed while the parts were joined, so nothing was kept. Join them again."},
        {{.outcome = JoinOutcome::ReadFailed, .reason = "Input/output error", .part = p("card/Base.nsp/01")},
         NoticeKind::Problem, "Part 01 could not be read (Input/output error). Copy it again from the card."},
        {{.outcome = JoinOutcome::ReadFailed, .part = p("card/Base.nsp/02"), .part_fault = PathFault::NotAFile},
         NoticeKind::Problem, "Part 02 could not be read (this is not a file). Copy it again from the card."},
        {{.outcome = JoinOutcome::WriteFailed, .reason = "Access denied"}, NoticeKind::Problem,
         "The parts could not be joined (Access denied). Nothing was kept."},
        {{.outcome = JoinOutcome::WriteFailed, .disk_full = true}, NoticeKind::Problem,
         "The disk ran full while the parts were joined. Nothing was kept; free some space and try again."},
    };
    for (const auto& c : cases) {
        const Notice notice = join_notice(c.result);
        EXPECT_EQ(notice.text, c.text);
        EXPECT_EQ(notice.kind, c.kind) << c.text;
    }
    const Notice no_space = join_notice(
        {.outcome = JoinOutcome::NoSpace, .bytes_needed = 14ull << 30, .bytes_free = 3ull << 30, .drive = "D:"});
    EXPECT_EQ(no_space.text, "Not enough space to join the parts: 3.0\u00A0GB free on D:, 14.0\u00A0GB needed.");
}

} // namespace
