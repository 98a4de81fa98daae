// Joining a split package: the parts in order into one file beside the folder under the first free joined name, the
// parts untouched; a cancel, a part changed meanwhile or a failure leaves no file behind; a dump joined before is
// found instead of copied again; a name that something else has is left to it.
#include "setup/background/part_join.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <utility>

#include "platform/child_process.hpp"
#include "platform/process.hpp"
#include "process_helpers.hpp"
#include "split_dump.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

constexpr uint64_t small_chunk = 16u << 10;

class PartJoinTest : public ::testing::Test {
protected:
    fs::path root(int index) { return temp.path / std::to_string(index); }
    TempFolder temp;
    PartJoin join;
};

TEST_F(PartJoinTest, ThePartsInOrderMakeTheWholeFile)
{
    std::vector<std::size_t> thirty_two;
    for (std::size_t i = 0; i < 0x20; ++i) thirty_two.push_back(1000 + i * 97);
    const struct {
        const char* what;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {"three parts", {200000, 200000, 12345}},
        {"parts 00 to 1F", thirty_two},
        {"an empty part among them", {70000, 0, 5}},
        {"a single part", {1}},
    };
    join.chunk_bytes = small_chunk;
    int index = 0;
    for (const auto& c : cases) {
        const SplitDump dump = make_split_dump(root(index++), "Base Game.nsp", c.sizes);
        const JoinResult result = join_to_end(join, dump);
        ASSERT_EQ(result.outcome, JoinOutcome::Joined) << c.what << ": " << result.reason;
        EXPECT_EQ(result.path, joined_name(dump, 0)) << c.what;
        EXPECT_TRUE(read_text(from_utf8(result.path)) == dump.whole) << c.what << ": the whole file's bytes";
        EXPECT_EQ(names_beside(dump), std::vector<std::string>{"Base Game (joined).nsp"}) << c.what;
        expect_parts_untouched(dump, c.what);
        EXPECT_EQ(join.work->bytes_done.load(), dump.whole.size()) << c.what;
        EXPECT_EQ(part_join_fraction(join), 1.0f) << c.what;
        EXPECT_FALSE(part_join_running(join)) << c.what;
        EXPECT_FALSE(take_part_join(join)) << c.what << ": once";
    }
}

TEST_F(PartJoinTest, JoinedNames)
{
    const struct {
        const char* folder;
        int attempt;
        const char* name;
    } cases[] = {
        {"Base Game.nsp", 0, "Base Game (joined).nsp"},
        {"Base Game.nsp/", 0, "Base Game (joined).nsp"},
        {"Base Game.nsp", 1, "Base Game (joined 2).nsp"},
        {"Base Game.nsp", 9, "Base Game (joined 10).nsp"},
        {"Cartucho v1.2.xci", 0, "Cartucho v1.2 (joined).xci"},
        {"ゲーム 日本.nsp", 2, "ゲーム 日本 (joined 3).nsp"},
        {"No extension", 0, "No extension (joined)"},
    };
    for (const auto& c : cases) {
        const std::string joined = joined_file_name(utf8(temp.path / from_utf8(c.folder)), c.attempt);
        EXPECT_EQ(from_utf8(joined), temp.path / from_utf8(c.name)) << c.folder << " " << c.attempt;
    }
}

// The window cancels while the worker is held after the chunk that passes the middle: the worker stops at its next
// chunk, and neither the temporary file nor a joined one is left.
TEST_F(PartJoinTest, ACancelHalfWayLeavesNothing)
{
    const SplitDump dump = make_split_dump(root(0), "Base Game.nsp", {64u << 10, 64u << 10, 64u << 10});
    std::atomic<bool> halfway{false};
    join.chunk_bytes = small_chunk;
    join.after_chunk = [&] {
        if (join.work->bytes_done.load() * 2 < join.work->bytes_total || halfway.exchange(true)) return;
        EXPECT_TRUE(wait_until([&] { return join.work->stop.load(); }, wait_limit, "the cancel"));
    };
    ASSERT_FALSE(begin_part_join(join, dump.parts, utf8(dump.folder), 0.0));
    ASSERT_TRUE(wait_until([&] { return halfway.load(); }, wait_limit, "the join to pass the middle"));
    EXPECT_TRUE(part_join_running(join));
    EXPECT_FALSE(take_part_join(join)) << "nothing to take while it runs, and no wait for it";
    EXPECT_GE(part_join_fraction(join), 0.5f);
    EXPECT_LT(part_join_fraction(join),
              0.5f + static_cast<float>(small_chunk) / static_cast<float>(join.work->bytes_total));
    EXPECT_EQ(names_holding(root(0), ".tmp-").size(), 1u) << "the temporary, while it is written";

    cancel_part_join(join);
    EXPECT_TRUE(part_join_stopping(join) || !part_join_running(join));
    std::optional<JoinResult> result;
    ASSERT_TRUE(wait_until([&] { return (result = take_part_join(join)).has_value(); }, wait_limit, "the stop's end"));
    EXPECT_FALSE(part_join_running(join));
    EXPECT_EQ(result->outcome, JoinOutcome::Stopped);
    EXPECT_TRUE(names_beside(dump).empty());
    expect_parts_untouched(dump, "cancelled");
}

// A part written while the join runs (after it was read, or before) makes bytes that belong to no file on disk.
TEST_F(PartJoinTest, APartChangedMeanwhileLeavesNothing)
{
    const struct {
        const char* what;
        std::size_t part;
        void (*change)(const fs::path& part);
    } cases[] = {
        {"part 00's time, after it was read", 0,
         [](const fs::path& part) { fs::last_write_time(part, fs::last_write_time(part) + std::chrono::seconds(5)); }},
        {"part 02 grown before it is read", 2,
         [](const fs::path& part) { std::ofstream(part, std::ios::binary | std::ios::app) << "more"; }},
        {"part 01 cut short before it is read", 1, [](const fs::path& part) { fs::resize_file(part, 100); }},
    };
    int index = 0;
    for (const auto& c : cases) {
        const SplitDump dump = make_split_dump(root(index++), "Base Game.nsp", {20000, 20000, 20000});
        join.chunk_bytes = 32u << 10; // a part a chunk: the first call comes after part 00
        bool changed = false;
        join.after_chunk = [&] {
            if (!std::exchange(changed, true)) c.change(from_utf8(dump.parts[c.part]));
        };
        const JoinResult result = join_to_end(join, dump);
        EXPECT_EQ(result.outcome, JoinOutcome::PartChanged) << c.what;
        EXPECT_EQ(result.part, dump.parts[c.part]) << c.what;
        EXPECT_TRUE(names_beside(dump).empty()) << c.what;
    }
}

// The second join of a dump finds the first one's file and copies nothing; so does a join that another instance of
// the program ends first, at the rename.
TEST_F(PartJoinTest, ADumpJoinedBeforeIsFoundNotCopiedAgain)
{
    const SplitDump dump = make_split_dump(root(0), "Base Game.nsp", {100000, 100000, 777});
    const JoinResult first = join_to_end(join, dump);
    ASSERT_EQ(first.outcome, JoinOutcome::Joined);
    const JoinResult second = join_to_end(join, dump);
    EXPECT_EQ(second.outcome, JoinOutcome::Joined);
    EXPECT_EQ(second.path, first.path);
    EXPECT_FALSE(part_join_running(join));
    EXPECT_EQ(names_beside(dump), std::vector<std::string>{"Base Game (joined).nsp"});

    const SplitDump racing = make_split_dump(root(1), "Base Game.nsp", {100000, 100000, 777});
    join.after_chunk = [&] {
        if (!fs::exists(from_utf8(joined_name(racing, 0)))) write_file(from_utf8(joined_name(racing, 0)), racing.whole);
    };
    const JoinResult raced = join_to_end(join, racing);
    EXPECT_EQ(raced.outcome, JoinOutcome::Joined);
    EXPECT_EQ(raced.path, joined_name(racing, 0));
    EXPECT_EQ(names_beside(racing), std::vector<std::string>{"Base Game (joined).nsp"}) << "ours removed";
}

// What a join ended by a crash or a kill left (its temporary, as large as the parts) goes at the next join; a running
// process's temporary, anything that is no join's temporary and anything that is no file stay.
TEST_F(PartJoinTest, TemporariesOfJoinsThatDiedAreRemoved)
{
    const SplitDump dump = make_split_dump(root(0), "Base Game.nsp", {70000, 70000});
    const fs::path beside = dump.folder.parent_path();
    for (const char* name : {"Base Game (joined).nsp.tmp-2147480000-0", "Base Game (joined 2).nsp.tmp-2147480001-3",
                             "Base Game (joined).nsp.tmp-2147480000-77-0"})
        write_file(beside / name, std::string(1000, 'x')); // of processes that do not run
    const std::vector<std::string> kept = {"other.nsp.tmp-2147480000-0", "Base Game (joined).nsp.tmp-abc-0",
                                           "Base Game (joined).nsp.tmp-99", "Base Game (joined).nsp.tmp-1-2-3-4"};
    for (const std::string& name : kept) write_file(beside / name, "keep");
    fs::create_directory(beside / "Base Game (joined).nsp.tmp-2147480002-1");

    const JoinResult result = join_to_end(join, dump);
    ASSERT_EQ(result.outcome, JoinOutcome::Joined);
    std::vector<std::string> expected = kept;
    expected.push_back("Base Game (joined).nsp");
    expected.push_back("Base Game (joined).nsp.tmp-2147480002-1");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_beside(dump), expected);
}

// A temporary names its writer by id and start, so that one left by an earlier process with the same id (under Wine
// every setup has the same) is seen as abandoned; the older form, by id alone, is only kept for another process
// that runs, since this one writes the newer form only.
TEST_F(PartJoinTest, ATemporaryIsItsWritersByIdAndStart)
{
    ChildLaunch launch;
    launch.program = native_program_path(CFT_FAKE_BUILD_EXE);
    launch.args = {"--fake-sleeper"};
    const ChildStart other = start_child(launch);
    ASSERT_NE(other.process, nullptr);
    const int32_t other_id = static_cast<int32_t>(child_pid(other.process));
    const std::optional<uint64_t> other_start = process_start_time(other_id);
    const std::optional<uint64_t> own_start = process_start_time(current_process_id());
    ASSERT_TRUE(other_start && own_start);
    const std::string own = std::to_string(current_process_id());
    const std::string others = std::to_string(other_id);
    const struct {
        const char* what;
        std::string owner; // between ".tmp-" and "-<n>"
        bool kept;
    } cases[] = {
        {"this process's", own + "-" + std::to_string(*own_start), true},
        {"an earlier process's with this id", own + "-" + std::to_string(*own_start - 1), false},
        {"a running process's", others + "-" + std::to_string(*other_start), true},
        {"an earlier process's with a running one's id", others + "-" + std::to_string(*other_start + 1), false},
        {"the older form with this id", own, false},
        {"the older form with a running process's id", others, true},
    };
    const SplitDump dump = make_split_dump(root(0), "Base Game.nsp", {70000, 70000});
    const fs::path beside = dump.folder.parent_path();
    std::vector<std::string> expected{"Base Game (joined).nsp"};
    for (const auto& c : cases) {
        const std::string name = "Base Game (joined 2).nsp.tmp-" + c.owner + "-4";
        write_file(beside / name, c.what);
        if (c.kept) expected.push_back(name);
    }
    const JoinResult result = join_to_end(join, dump);
    kill_child_tree(other.process);
    EXPECT_TRUE(wait_child(other.process, 30000).has_value());
    release_child(other.process);
    ASSERT_EQ(result.outcome, JoinOutcome::Joined) << result.reason;
    std::sort(expected.begin(), expected.end());
    const std::vector<std::string> left = names_beside(dump);
    EXPECT_EQ(left, expected);
    for (const auto& c : cases) {
        const bool found = std::find(left.begin(), left.end(), "Base Game (joined 2).nsp.tmp-" + c.owner + "-4") !=
                           left.end();
        EXPECT_EQ(found, c.kept) << c.what;
    }
}

// Whatever else has the joined name is no join of this dump: the whole file takes the next free name.
TEST_F(PartJoinTest, ANameTakenBySomethingElseIsLeftToIt)
{
    const std::vector<std::size_t> sizes{30000, 30000};
    const struct {
        const char* what;
        void (*put)(const fs::path& at, const SplitDump& dump);
        bool during; // put there while the join runs, before the rename
    } cases[] = {
        {"a file of another size", [](const fs::path& at, const SplitDump&) { write_file(at, "someone else's"); }},
        {"a file as large that begins otherwise",
         [](const fs::path& at, const SplitDump& dump) { write_file(at, std::string(dump.whole.size(), 'x')); }},
        {"a folder", [](const fs::path& at, const SplitDump&) { fs::create_directories(at / "inside"); }},
        {"a file put there while the join runs",
         [](const fs::path& at, const SplitDump&) { write_file(at, "someone else's"); }, true},
    };
    int index = 0;
    for (const auto& c : cases) {
        const SplitDump dump = make_split_dump(root(index++), "Base Game.nsp", sizes);
        const fs::path taken = from_utf8(joined_name(dump, 0));
        std::string what_stood;
        const auto put = [&] {
            c.put(taken, dump);
            what_stood = fs::is_regular_file(taken) ? read_text(taken) : std::string();
        };
        join.after_chunk = nullptr;
        if (c.during)
            join.after_chunk = [&] {
                if (!fs::exists(taken)) put();
            };
        else
            put();

        const JoinResult result = join_to_end(join, dump);
        ASSERT_EQ(result.outcome, JoinOutcome::Joined) << c.what << ": " << result.reason;
        EXPECT_EQ(result.path, joined_name(dump, 1)) << c.what;
        EXPECT_TRUE(read_text(from_utf8(result.path)) == dump.whole) << c.what;
        EXPECT_EQ(names_beside(dump),
                  (std::vector<std::string>{"Base Game (joined 2).nsp", "Base Game (joined).nsp"}))
            << c.what;
        if (fs::is_directory(taken)) {
            EXPECT_TRUE(fs::is_directory(taken / "inside")) << c.what;
        } else {
            EXPECT_TRUE(read_text(taken) == what_stood) << c.what << ": what stood there changed";
        }
    }
}

TEST_F(PartJoinTest, PartsThatAreNoFilesEndItAtOnce)
{
    const SplitDump dump = make_split_dump(root(0), "Base Game.nsp", {1000, 1000});
    fs::create_directories(root(0) / "a folder");
    const struct {
        const char* what;
        std::vector<std::string> parts;
        std::string part; // named in the result
        PathFault fault;
    } cases[] = {
        {"no parts", {}, "", PathFault::Missing},
        {"a part gone", {dump.parts[0], utf8(root(0) / "gone")}, utf8(root(0) / "gone"), PathFault::Missing},
        {"a folder as a part", {utf8(root(0) / "a folder"), dump.parts[1]}, utf8(root(0) / "a folder"),
         PathFault::Folder},
    };
    for (const auto& c : cases) {
        const JoinResult result = join_to_end(join, c.parts, dump);
        EXPECT_EQ(result.outcome, JoinOutcome::ReadFailed) << c.what;
        EXPECT_EQ(result.part, c.part) << c.what;
        EXPECT_EQ(result.part_fault, c.fault) << c.what;
        EXPECT_FALSE(part_join_running(join)) << c.what;
        EXPECT_EQ(names_beside(dump), std::vector<std::string>{"a folder"}) << c.what;
    }
}

} // namespace
