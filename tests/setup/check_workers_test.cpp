// "Check the files" as it runs: packages on several threads, results that belong to the files read, cancelling, the
// record of earlier checks and the texts.
#include "setup/background/check_workers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "game_files.hpp"
#include "setup/check_flow.hpp"
#include "setup/choice_updates.hpp"
#include "setup/setup_state.hpp"
#include "test_files.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

class FilesCheckTest : public ::testing::Test {
protected:
    std::string p(const char* name) { return utf8(temp.path / from_utf8(name)); }
    FilesCheckSummary run_to_end(const std::vector<std::string>& packages, unsigned threads)
    {
        begin_files_check(check, packages, threads, 0.0);
        std::optional<FilesCheckSummary> summary;
        EXPECT_TRUE(wait_until([&] { return (summary = take_files_check(check)).has_value(); }, wait_limit,
                               "the check to end", std::chrono::milliseconds(1)));
        return summary.value_or(FilesCheckSummary{});
    }
    TempFolder temp;
    FilesCheck check;
    const std::vector<std::string> contents{std::string(300000, 'a'), "meta"};
};

TEST_F(FilesCheckTest, PackagesOnThreadsAndTheFirstDamagedEntry)
{
    write_content_package(temp.path / "base.nsp", us_base, contents);
    const std::vector<std::string> damaged_names = write_content_package(temp.path / "update.nsp", us_update, contents, 1);
    write_content_package(temp.path / "dlc.nsp", us_dlc, contents);
    for (const unsigned threads : {1u, 2u, 0u}) {
        const FilesCheckSummary summary = run_to_end({p("base.nsp"), p("update.nsp"), p("dlc.nsp")}, threads);
        EXPECT_EQ(summary.outcome, CheckOutcome::Damaged) << threads;
        EXPECT_EQ(summary.damaged_entry, damaged_names[1]) << threads;
        ASSERT_EQ(summary.files.size(), 3u);
        EXPECT_EQ(summary.files[0].result, (ContentCheckResult{CheckOutcome::Match, 2, ""}));
        EXPECT_EQ(summary.files[2].stamp, *stamp_of(p("dlc.nsp")));
        EXPECT_EQ(files_check_fraction(check), 1.0f);
        EXPECT_FALSE(take_files_check(check)) << "once";
    }
    EXPECT_EQ(files_check_text(run_to_end({p("base.nsp"), p("dlc.nsp")}, 0)), "checked, all 4 contents match");
}

// The record stands in for a file that has not changed since, also after a restart; a check reads the file anyway:
// bad sectors and bit rot change its bytes under the same size and time.
TEST_F(FilesCheckTest, EveryCheckReadsTheFilesEvenWhenTheRecordHolds)
{
    const fs::path base = temp.path / "base.nsp";
    write_content_package(base, us_base, contents);
    const FilesCheckSummary first = run_to_end({p("base.nsp")}, 0);
    EXPECT_EQ(first.outcome, CheckOutcome::Match);
    const std::string record = p("data/checked.txt");
    ASSERT_TRUE(write_check_records(record, first.files));
    const std::vector<CheckedFile> records = read_check_records(record);
    EXPECT_EQ(records, first.files);

    // One bit of the first content flipped in place, the time put back.
    const fs::file_time_type modified = fs::last_write_time(base);
    std::string bytes = read_text(base);
    const std::size_t at = bytes.find(contents[0]);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 1000] = static_cast<char>(bytes[at + 1000] ^ 0x10);
    write_file(base, bytes);
    fs::last_write_time(base, modified);
    ASSERT_EQ(stamp_of(p("base.nsp")), first.files[0].stamp);

    const std::optional<FilesCheckSummary> shown = summary_from_records(records, {p("base.nsp")});
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->outcome, CheckOutcome::Match) << "until a check reads it, the record stands";
    const FilesCheckSummary again = run_to_end({p("base.nsp")}, 0);
    EXPECT_EQ(again.outcome, CheckOutcome::Damaged);
}

// A package that changes while it is read (its stamp differs at the end) has no result: it belongs to no file on
// disk. The others keep theirs.
TEST_F(FilesCheckTest, AFileChangedWhileReadIsLeftOut)
{
    write_content_package(temp.path / "base.nsp", us_base, contents);
    write_content_package(temp.path / "update.nsp", us_update, contents);
    const fs::path update = temp.path / "update.nsp";
    const fs::file_time_type written = fs::last_write_time(update);
    std::mutex writing;
    int writes = 0;
    check.before_read = [&] { // update.nsp is written again before every read, its own included
        const std::lock_guard hold(writing);
        fs::last_write_time(update, written + std::chrono::seconds(++writes));
    };
    begin_files_check(check, {p("base.nsp"), p("update.nsp")}, 0, 0.0);
    std::optional<FilesCheckSummary> summary;
    ASSERT_TRUE(wait_until([&] { return (summary = take_files_check(check)).has_value(); }, wait_limit,
                           "both packages to be read", std::chrono::milliseconds(1)));
    ASSERT_EQ(summary->files.size(), 1u);
    EXPECT_EQ(summary->files[0].stamp.path, p("base.nsp"));
}

TEST_F(FilesCheckTest, TheRecordSkipsWhatItCannotRead)
{
    const std::string record = p("checked.txt");
    // The path is the last field, so tabs after the fifth belong to it. The first line ends in
    // CRLF and the last has no line end, and both must be read; the five between them each break
    // one rule and are dropped without losing their neighbours.
    write_file(from_utf8(record), "12\t34\tmatch\t2\t\t/games/base 日本\tá.nsp\r\n" // a tab in the path is kept
                                  "x\t34\tmatch\t2\t\t/bad size.nsp\n"
                                  "12\t34\tunknown\t2\t\t/bad outcome.nsp\n"
                                  "12\t34\tdamaged\t-1\tx.nca\t/bad count.nsp\n"
                                  "12\t34\tmatch\t2\t\t\n"
                                  "only one field\n"
                                  "5\t6\tdamaged\t1\tab.nca\t/games/update.nsp");
    const std::vector<CheckedFile> records = read_check_records(record);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].stamp, (FileStamp{"/games/base 日本\tá.nsp", 12, 34}));
    EXPECT_EQ(records[1].result, (ContentCheckResult{CheckOutcome::Damaged, 1, "ab.nca"}));
    EXPECT_TRUE(read_check_records(p("missing.txt")).empty());

    // Unreadable and stopped results are never kept: they say nothing lasting about the file.
    ASSERT_TRUE(write_check_records(record, {{{"/a.nsp", 1, 2}, {CheckOutcome::Unreadable, 0, ""}},
                                             {{"/b.nsp", 1, 2}, {CheckOutcome::Stopped, 0, ""}},
                                             {{"/c.nsp", 1, 2}, {CheckOutcome::Match, 3, ""}}}));
    EXPECT_EQ(read_check_records(record).size(), 1u);
}

TEST_F(FilesCheckTest, CancellingStopsAtOnceAndKeepsNothing)
{
    write_content_package(temp.path / "big.nsp", us_base, {std::string(64u << 20, 'b'), "meta"});
    begin_files_check(check, {p("big.nsp")}, 0, 0.0);
    EXPECT_TRUE(files_check_running(check));
    cancel_files_check(check);
    EXPECT_TRUE(files_check_stopping(check) || !files_check_running(check));
    ASSERT_TRUE(wait_until([&] { return !take_files_check(check) && !files_check_running(check); }, wait_limit,
                           "the stopped check's end"));
    EXPECT_LT(files_check_bytes_done(check), uint64_t{64} << 20);
}

// On the files screen: which packages are read, the result known at once after a restart, and a cancel that keeps
// nothing.
TEST(ContentChecksOfSetup, WhatIsReadAndWhatIsKnownAfterARestart)
{
    const TempFolder temp;
    const std::vector<std::string> contents{"content", "meta"};
    write_content_package(temp.path / "dump" / "base.nsp", us_base, contents);
    const std::vector<std::string> names = write_content_package(temp.path / "dump" / "update.nsp", us_update, contents, 0);
    write_content_package(temp.path / "dump" / "dlc.nsp", us_dlc + 1, contents);
    write_content_package(temp.path / "dump" / "jp dlc.nsp", jp_dlc + 1, contents); // the other release: not read
    write_keys(temp.path / "dump" / "prod.keys");
    const auto at = [&](const char* name) { return utf8(temp.path / "dump" / name); };

    // The order matters: the record's path comes from places, and the known result is looked up
    // only after the choices and their evaluation, which decide the packages, are in place.
    const auto start = [&](SetupState& state) {
        state.places = setup_places_in(utf8(temp.path / "setup"), utf8(temp.path / "data"));
        state.checks.records = read_check_records(state.places.check_record_path);
        state.choices = {at("base.nsp"), at("update.nsp"), at("prod.keys"), ""};
        evaluate_choices(state.evaluation, state.choices);
        refresh_known_check(state);
    };
    {
        // This scope destroys the first state before the second one starts, so what the restarted
        // setup knows can reach it only through the record file.
        SetupState state;
        start(state);
        // Only base and update are chosen; dlc.nsp is found beside them and comes last.
        const std::vector<std::string> expected = {at("base.nsp"), at("update.nsp"), at("dlc.nsp")};
        EXPECT_EQ(packages_to_check(state.choices, state.evaluation), expected);
        EXPECT_FALSE(state.checks.known) << "never checked";

        start_content_check(state, 0.0);
        cancel_content_check(state);
        EXPECT_FALSE(state.checks.known);
        // A missing record reads as an empty one, so this holds whether or not a file was written.
        EXPECT_TRUE(read_check_records(state.places.check_record_path).empty()) << "a cancel keeps nothing";

        // The same state starts again after its cancel, and this time the check runs to its end.
        start_content_check(state, 0.0);
        ASSERT_TRUE(wait_until([&] { return poll_content_check(state); }, wait_limit, "the content check to end",
                               std::chrono::milliseconds(1)));
        ASSERT_TRUE(state.checks.known);
        // Content 0 of the update was damaged, so its name is the one shown although the base and
        // the DLC match.
        EXPECT_EQ(files_check_text(*state.checks.known),
                  "damaged: " + names[0] + " does not match its content id. Dump it again.");
    }
    SetupState restarted;
    start(restarted);
    ASSERT_TRUE(restarted.checks.known) << "shown again after a restart";
    EXPECT_EQ(restarted.checks.known->outcome, CheckOutcome::Damaged);
    EXPECT_EQ(restarted.checks.known->contents, 5) << "2 + 1 (stopped at the damaged one) + 2";
}

// A check answers for the files it read: a choice changed while it runs (here to a damaged update) stops it, and no
// result is shown for the new file until a check reads it, whether the change came before the end or after it.
TEST(ContentChecksOfSetup, AChoiceChangedDuringACheckGetsNoResultOfOthers)
{
    const TempFolder temp;
    const std::vector<std::string> contents{std::string(8u << 20, 'c'), "meta"};
    write_content_package(temp.path / "base.nsp", us_base, contents);
    write_content_package(temp.path / "update.nsp", us_update, contents);
    write_content_package(temp.path / "damaged update.nsp", us_update, contents, 0);
    write_keys(temp.path / "prod.keys");
    const auto at = [&](const char* name) { return utf8(temp.path / name); };
    for (const bool ended_first : {false, true}) {
        SetupState state;
        state.places = setup_places_in(utf8(temp.path / "setup"), utf8(temp.path / "data"));
        state.choices = {at("base.nsp"), at("update.nsp"), at("prod.keys"), utf8(temp.path / "no dlc")};
        judge_choices(state);
        start_content_check(state, 0.0);
        ASSERT_TRUE(files_check_running(state.checks.run));
        FilesCheck& run = state.checks.run;
        if (ended_first) { // read to the end, not yet taken by a turn of the window
            ASSERT_TRUE(wait_until([&] { return run.work->finished.load() == run.packages.size(); }, wait_limit,
                                   "every package to be read", std::chrono::milliseconds(1)));
        }
        state.choices.update = at("damaged update.nsp");
        judge_choices(state);
        EXPECT_TRUE(files_check_stopping(run) || !files_check_running(run)) << ended_first;
        poll_content_check(state);
        EXPECT_FALSE(state.checks.known) << ended_first;

        start_content_check(state, 0.0); // the click reads the files on screen
        ASSERT_TRUE(wait_until([&] { return poll_content_check(state); }, wait_limit, "the content check to end",
                               std::chrono::milliseconds(1)));
        ASSERT_TRUE(state.checks.known);
        EXPECT_EQ(state.checks.known->outcome, CheckOutcome::Damaged) << ended_first;
    }
}

TEST(FilesCheckText, EveryOutcome)
{
    // Each outcome uses its own part of the summary: a match shows the count, damage names the
    // entry and leaves out the count of 3, and an unreadable package shows neither.
    EXPECT_EQ(files_check_text({{}, CheckOutcome::Match, 7, ""}), "checked, all 7 contents match");
    EXPECT_EQ(files_check_text({{}, CheckOutcome::Damaged, 3, "ab.nca"}),
              "damaged: ab.nca does not match its content id. Dump it again.");
    EXPECT_EQ(files_check_text({{}, CheckOutcome::Unreadable, 0, ""}),
              "a package could not be read to the end. Copy or dump it again.");
}

} // namespace
