// The record of checked files as setups use it: bounded however large it grew, written beside the window and merged
// with another setup's results, never blocked by what stands at its names, and whole at exit.
#include "setup/background/check_record.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <cstdint>
#include <fstream>

#include "game_files.hpp"
#include "platform/file_replace.hpp"
#include "platform/tree_lock.hpp"
#include "process_helpers.hpp"
#include "setup/check_flow.hpp"
#include "setup/choice_updates.hpp"
#include "setup/startup.hpp"
#include "test_files.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// A line of the record for a file that is not chosen.
std::string other_line(int n)
{
    return std::to_string(1000 + n) + "\t" + std::to_string(2000 + n) + "\tmatch\t2\t\t/old dumps/package " +
           std::to_string(n) + ".nsp\n";
}

class CheckRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        write_file(temp.path / "setup" / "gerar-cft.ps1", "# build\n");
        write_content_package(temp.path / "dump" / "base.nsp", us_base, {std::string(70000, 'a'), "meta"});
        write_content_package(temp.path / "dump" / "update.nsp", us_update, {std::string(50000, 'u'), "meta"});
        fs::create_directories(record().parent_path());
    }
    fs::path record() { return temp.path / "data" / "CFT-Recomp" / "checked-files.txt"; }
    std::string at(const char* package) { return utf8(temp.path / "dump" / package); }

    // A setup as its start leaves it, with package chosen.
    bool start(SetupState& state, const char* package)
    {
        SetupLaunch launch;
        launch.program_folder = utf8(temp.path / "setup") + "/";
        launch.local_app_data = utf8(temp.path / "data");
        std::string message;
        if (!init_setup_with(state, launch, message)) return false;
        state.choices.base = at(package);
        return true;
    }
    // A check of the chosen package to its end, as the window's turns see it.
    testing::AssertionResult check_to_end(SetupState& state)
    {
        evaluate_choices(state.evaluation, state.choices); // judged, as by the window's look
        start_content_check(state, 0.0);
        return wait_until([&] { return poll_content_check(state); }, wait_limit, "the check to end",
                          std::chrono::milliseconds(1));
    }
    // The window's turns until the record holds all that ended.
    testing::AssertionResult recorded(SetupState& state)
    {
        return wait_until(
            [&] {
                poll_content_check(state);
                return !record_write_running(state.checks.write) && state.checks.unwritten.empty();
            },
            wait_limit, "the record to hold all that ended", std::chrono::milliseconds(1));
    }
    std::vector<CheckedFile> on_disk() { return parse_check_records(read_text(record()), SIZE_MAX); }
    bool holds(const std::vector<CheckedFile>& records, const char* package)
    {
        const std::optional<FileStamp> stamp = stamp_of(at(package));
        return stamp && kept_result(records, *stamp).has_value();
    }

    TempFolder temp;
};

// A record grown large (by an older version, or by hand) costs no more than a bounded one: only its first bytes are
// read, and a line the limit cuts is not taken for a shorter path.
TEST_F(CheckRecord, ALargeRecordIsReadOnlyAsFarAsABoundedOneGoes)
{
    std::string many;
    for (int n = 0; many.size() < (std::size_t{8} << 20); ++n) many += other_line(n);
    std::string cut = "1\t2\tmatch\t2\t\t/long " + std::string(record_read_limit - 40, 'x') + ".nsp\n";
    cut += "3\t4\tmatch\t2\t\t/cut by the limit/base.nsp\n";
    const struct {
        const char* what;
        std::string text;
        std::size_t entries;
    } cases[] = {
        {"8 MB of lines: the first ones", many, record_entries_read},
        {"a line across the limit", cut, 1},
        {"one line longer than the limit", "1\t2\tmatch\t2\t\t/" + std::string(record_read_limit, 'y') + "\n" +
                                               other_line(0), 0},
    };
    for (const auto& c : cases) {
        write_file(record(), c.text);
        const std::vector<CheckedFile> records = read_check_records(utf8(record()));
        EXPECT_EQ(records.size(), c.entries) << c.what;
        if (!records.empty()) {
            EXPECT_EQ(records.front(), parse_check_records(c.text, 1).front()) << c.what;
        }
        for (const CheckedFile& entry : records) EXPECT_LT(entry.stamp.path.size(), record_read_limit) << c.what;
    }

    write_file(record(), many);
    SetupState state;
    ASSERT_TRUE(start(state, "base.nsp"));
    EXPECT_EQ(state.checks.records.size(), record_entries_read) << "start-up reads a bounded prefix";
}

// After a check the record holds its results first, then the newest of the rest, a few hundred at most; the list the
// window keeps is that record.
TEST_F(CheckRecord, TheRecordKeepsTheCheckedFilesAndTheNewestOthers)
{
    std::string text = "1\t2\tdamaged\t1\tab.nca\t" + at("base.nsp") + "\n"; // an older result of the chosen file
    for (int n = 0; n < 600; ++n) text += other_line(n);
    write_file(record(), text);

    SetupState state;
    ASSERT_TRUE(start(state, "base.nsp"));
    ASSERT_TRUE(check_to_end(state));
    ASSERT_TRUE(recorded(state));
    const std::vector<CheckedFile> written = on_disk();
    ASSERT_EQ(written.size(), 1 + record_others_kept);
    EXPECT_EQ(written.front().stamp, *stamp_of(at("base.nsp")));
    EXPECT_EQ(written.front().result.outcome, CheckOutcome::Match);
    EXPECT_EQ(written[1], parse_check_records(other_line(0)).front()) << "the newest others follow";
    EXPECT_EQ(written.back(), parse_check_records(other_line(record_others_kept - 1)).front());
    EXPECT_EQ(format_check_records(state.checks.records), format_check_records(written));

    SetupState restarted;
    ASSERT_TRUE(start(restarted, "base.nsp"));
    judge_choices(restarted);
    ASSERT_TRUE(restarted.checks.known);
    EXPECT_EQ(restarted.checks.known->outcome, CheckOutcome::Match);
}

// Two setups at once: each merges what is on disk when it writes, so neither loses the other's results, and the
// newest result of a path wins.
TEST_F(CheckRecord, TwoSetupsAtOnceKeepEachOthersResults)
{
    write_file(record(), other_line(0));
    SetupState first;
    SetupState second;
    ASSERT_TRUE(start(first, "base.nsp"));
    ASSERT_TRUE(start(second, "update.nsp"));
    ASSERT_TRUE(check_to_end(first));
    ASSERT_TRUE(recorded(first));
    ASSERT_TRUE(check_to_end(second));
    ASSERT_TRUE(recorded(second));
    EXPECT_TRUE(holds(on_disk(), "base.nsp")) << "the first setup's result stays";
    EXPECT_TRUE(holds(on_disk(), "update.nsp"));
    EXPECT_EQ(on_disk().back(), parse_check_records(other_line(0)).front());

    // The base changes and the first setup checks it again: its new result replaces the old, and it now knows what
    // the second one found.
    write_content_package(temp.path / "dump" / "base.nsp", us_base, {std::string(70000, 'a'), "meta"}, 0);
    fs::last_write_time(temp.path / "dump" / "base.nsp",
                        fs::last_write_time(temp.path / "dump" / "base.nsp") + std::chrono::hours(1));
    ASSERT_TRUE(check_to_end(first));
    ASSERT_TRUE(recorded(first));
    const std::vector<CheckedFile> written = on_disk();
    ASSERT_EQ(written.size(), 3u) << "one entry per path";
    EXPECT_EQ(written.front().stamp, *stamp_of(at("base.nsp")));
    EXPECT_EQ(written.front().result.outcome, CheckOutcome::Damaged);
    EXPECT_TRUE(holds(written, "update.nsp"));
    EXPECT_TRUE(holds(first.checks.records, "update.nsp"));
}

#ifndef _WIN32
// A FIFO at the record's name, its lock's, or the name the record was once written to first: setup starts, checks and
// records without waiting for a writer that never comes, and the FIFO is left where it is.
TEST_F(CheckRecord, FifosAtTheRecordsNamesNeverBlock)
{
    const struct {
        const char* what;
        const char* name;
        bool written; // the check's result reaches the record
    } cases[] = {
        {"the record", "checked-files.txt", false},
        {"the record's old temporary", "checked-files.txt.new", true},
        {"the record's lock: no write without it", "checked-files.txt.lock", false},
    };
    for (const auto& c : cases) {
        fs::remove_all(record().parent_path());
        fs::create_directories(record().parent_path());
        const fs::path fifo = record().parent_path() / c.name;
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const bool passed = passes_within(
            [&] {
                SetupState state;
                return start(state, "base.nsp") && state.checks.records.empty() && check_to_end(state) &&
                       recorded(state);
            },
            60);
        EXPECT_TRUE(passed) << c.what;
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo))) << c.what;
        if (c.written) {
            EXPECT_TRUE(holds(on_disk(), "base.nsp")) << c.what;
        }
    }
}

TEST_F(CheckRecord, ALinkedRecordIsWrittenWhereItLeads)
{
    fs::create_directories(temp.path / "elsewhere");
    write_file(temp.path / "elsewhere" / "record.txt", other_line(0));
    fs::create_symlink("../../elsewhere/record.txt", record());
    SetupState state;
    ASSERT_TRUE(start(state, "base.nsp"));
    ASSERT_TRUE(check_to_end(state));
    ASSERT_TRUE(recorded(state));
    EXPECT_TRUE(fs::is_symlink(record()));
    const std::vector<CheckedFile> target = parse_check_records(read_text(temp.path / "elsewhere" / "record.txt"));
    EXPECT_TRUE(holds(target, "base.nsp"));
    EXPECT_TRUE(names_holding(temp.path / "elsewhere", ".tmp-").empty());
}
#endif

// Two setups writing the record at once: the second waits for the first's read, merge and write to end, and then
// merges what the first wrote, whichever order their steps would otherwise take.
TEST_F(CheckRecord, TwoWritersAtOnceKeepBothResults)
{
    fs::remove_all(record().parent_path()); // not made yet: the first writer makes it, for its lock too
    const std::vector<CheckedFile> first = {{{"/dumps/first.nsp", 1, 2}, {CheckOutcome::Match, 2, ""}}};
    const std::vector<CheckedFile> second = {{{"/dumps/second.nsp", 3, 4}, {CheckOutcome::Damaged, 1, "a.nca"}}};
    std::atomic<bool> first_has_read{false}, first_may_write{false}, second_waits{false};
    RecordWriteHooks first_hooks;
    first_hooks.after_read = [&] {
        first_has_read = true;
        EXPECT_TRUE(wait_until([&] { return first_may_write.load(); }, wait_limit, "the second writer to be seen"));
    };
    RecordWriteHooks second_hooks;
    second_hooks.lock_busy = [&] { second_waits = true; };
    second_hooks.lock_wait_ms = wait_limit_ms;
    RecordWrite writer_one, writer_two;
    begin_record_write(writer_one, utf8(record()), first, {}, first_hooks);
    ASSERT_TRUE(wait_until([&] { return first_has_read.load(); }, wait_limit, "the first writer's read"));
    begin_record_write(writer_two, utf8(record()), second, {}, second_hooks);
    std::optional<std::vector<CheckedFile>> second_end;
    ASSERT_TRUE(wait_until([&] { return second_waits.load() || (second_end = take_record_write(writer_two)); },
                           wait_limit, "the second writer to wait or end"));
    first_may_write = true;
    std::optional<std::vector<CheckedFile>> first_end;
    ASSERT_TRUE(wait_until([&] { return (first_end = take_record_write(writer_one)).has_value(); }, wait_limit,
                           "the first write to end"));
    ASSERT_TRUE(wait_until([&] { return second_end || (second_end = take_record_write(writer_two)); }, wait_limit,
                           "the second write to end"));
    const std::vector<CheckedFile> records = on_disk();
    for (const std::vector<CheckedFile>* results : {&first, &second})
        EXPECT_EQ(kept_result(records, results->front().stamp), results->front().result)
            << results->front().stamp.path << " lost";
    EXPECT_EQ(records.size(), 2u) << read_text(record());
    EXPECT_EQ(*second_end, records) << "the second writer's list is what it wrote";
}

// A lock that another setup holds too long: nothing is written, so nothing of the other's can be lost, and the
// results go with the window's next write, which writes them once the lock is free.
TEST_F(CheckRecord, ALockHeldTooLongWritesNothingAndTheResultsGoNextTime)
{
    const std::string old = other_line(0);
    write_file(record(), old);
    TreeLockTake take = TreeLockTake::Unusable;
    TreeLock* other_setup = take_tree_lock(check_record_lock_path(utf8(record())), &take);
    ASSERT_NE(other_setup, nullptr);

    const std::vector<CheckedFile> results = {{{"/dumps/first.nsp", 1, 2}, {CheckOutcome::Match, 2, ""}}};
    RecordWriteHooks hooks;
    hooks.lock_wait_ms = 100;
    RecordWrite write;
    begin_record_write(write, utf8(record()), results, {}, hooks);
    std::optional<std::vector<CheckedFile>> merged;
    ASSERT_TRUE(wait_until([&] { return (merged = take_record_write(write)).has_value(); }, wait_limit,
                           "the write to give up"));
    EXPECT_EQ(write.outcome, RecordWriteOutcome::LockBusy);
    EXPECT_EQ(write.given_back, results);
    EXPECT_EQ(*merged, results) << "what the record would hold";
    EXPECT_EQ(read_text(record()), old) << "written while another setup held the lock";

    // The window's own writes: given back, then written once the other setup lets go.
    SetupState state;
    ASSERT_TRUE(start(state, "base.nsp"));
    ASSERT_TRUE(check_to_end(state));
    ASSERT_TRUE(wait_until(
        [&] {
            poll_content_check(state);
            return state.checks.write.outcome == RecordWriteOutcome::LockBusy;
        },
        wait_limit, "the window's write to give up", std::chrono::milliseconds(1)));
    EXPECT_EQ(read_text(record()), old) << "written while another setup held the lock";
    release_tree_lock(other_setup);
    ASSERT_TRUE(recorded(state));
    EXPECT_EQ(state.checks.write.outcome, RecordWriteOutcome::Written);
    EXPECT_TRUE(holds(on_disk(), "base.nsp"));
    EXPECT_EQ(on_disk().size(), 2u) << "the other setup's line stays";
}

// At exit a check that has just ended is written, whole, with nothing left beside the record.
TEST_F(CheckRecord, ExitWritesACheckThatHasEnded)
{
    SetupState state;
    ASSERT_TRUE(start(state, "base.nsp"));
    evaluate_choices(state.evaluation, state.choices);
    start_content_check(state, 0.0);
    FilesCheck& run = state.checks.run;
    ASSERT_TRUE(wait_until([&] { return run.work->finished.load() == run.packages.size(); }, wait_limit,
                           "every package of the check to finish", std::chrono::milliseconds(1)));
    finish_content_checks(state); // no turn of the window took it
    EXPECT_TRUE(holds(on_disk(), "base.nsp"));
    EXPECT_FALSE(record_write_running(state.checks.write));
    EXPECT_TRUE(names_holding(record().parent_path(), ".tmp-").empty());
}

// A write that exit gives up on leaves the record whole, old or new, and no temporary once it has stopped.
TEST_F(CheckRecord, AWriteGivenUpAtExitLeavesTheRecordWhole)
{
    const std::string old = other_line(0);
    const std::vector<CheckedFile> results = {{{at("base.nsp"), 1, 2}, {CheckOutcome::Match, 2, ""}}};
    for (int round = 0; round < 20; ++round) {
        write_file(record(), old);
        RecordWrite write;
        begin_record_write(write, utf8(record()), results, {});
        const bool finished = finish_record_write(write, 0).has_value();
        EXPECT_FALSE(record_write_running(write));
        if (!finished) { // given up: its worker still answers once it has stopped
            ASSERT_EQ(write.merged.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        }
        // New: merged with what was on disk, as every write is.
        const std::vector<CheckedFile> on_disk = parse_check_records(old);
        const std::string text = read_text(record());
        EXPECT_TRUE(text == old || text == format_check_records(merged_records(results, {&on_disk}))) << text;
        EXPECT_TRUE(names_holding(record().parent_path(), ".tmp-").empty());
    }
}

} // namespace
