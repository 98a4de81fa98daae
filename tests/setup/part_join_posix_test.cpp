// The join where only POSIX systems let a test go: a small file system of its own (tmpfs) that is too small for the
// whole file, or that others fill while the join runs, and parts that are FIFOs, devices or links to folders, which
// are refused without ever blocking. Nothing is left behind by any of them.
#include "setup/background/part_join.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "split_dump.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// A 1 MiB tmpfs mounted in the test's folder (root may mount; elsewhere the tests that need it are skipped).
class SmallDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(card);
        if (mount("tmpfs", card.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0)
            GTEST_SKIP() << "cannot mount a 1 MiB tmpfs to fill (" << std::strerror(errno) << "): run as root";
        mounted = true;
    }
    void TearDown() override
    {
        cancel_part_join(join); // the worker may still write on the card: its end is awaited
        EXPECT_TRUE(wait_until([&] { return !take_part_join(join) && !part_join_running(join); }, wait_limit,
                               "the join's end"));
        if (mounted) umount2(card.c_str(), MNT_DETACH);
    }
    TempFolder temp;
    const fs::path card = temp.path / "card";
    bool mounted = false;
    PartJoin join;
};

TEST_F(SmallDisk, TooLittleSpaceForTheWholeFileEndsItBeforeAnythingIsWritten)
{
    const SplitDump dump = make_split_dump(card, "Base Game.nsp", {300u << 10, 300u << 10});
    const JoinResult result = join_to_end(join, dump);
    EXPECT_EQ(result.outcome, JoinOutcome::NoSpace);
    EXPECT_EQ(result.bytes_needed, dump.whole.size());
    EXPECT_LT(result.bytes_free, result.bytes_needed);
    EXPECT_FALSE(part_join_running(join));
    EXPECT_TRUE(names_beside(dump).empty());
    expect_parts_untouched(dump, "no space");
}

// There was room when the join began; another program takes it while the join writes.
TEST_F(SmallDisk, ADiskThatFillsMeanwhileFailsTheWriteAndLeavesNothing)
{
    const SplitDump dump = make_split_dump(card, "Base Game.nsp", {100u << 10, 100u << 10});
    const fs::path filler = card / "someone else's";
    join.chunk_bytes = 32u << 10;
    join.after_chunk = [&] {
        if (fs::exists(filler)) return;
        const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const std::string block(64u << 10, 'f');
        while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {
        }
        if (fd >= 0) close(fd);
    };
    const JoinResult result = join_to_end(join, dump);
    EXPECT_EQ(result.outcome, JoinOutcome::WriteFailed);
    EXPECT_TRUE(result.disk_full);
    EXPECT_EQ(result.reason, std::strerror(ENOSPC));
    EXPECT_EQ(names_beside(dump), std::vector<std::string>{"someone else's"});
    expect_parts_untouched(dump, "disk full");
}

// Both ends of every FIFO opened without waiting: whatever blocked on one goes on. Kept open until the test ends.
struct FifoRelease {
    std::vector<int> ends;
    void operator()(const fs::path& folder)
    {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_fifo())
                for (const int flags : {O_RDONLY | O_NONBLOCK, O_WRONLY | O_NONBLOCK})
                    if (const int fd = open(entry.path().c_str(), flags); fd >= 0) ends.push_back(fd);
    }
    ~FifoRelease()
    {
        for (const int fd : ends) close(fd);
    }
};

class OddParts : public ::testing::Test {
protected:
    // The join's result, which a worker that blocked would never give: then the FIFOs are let go and the test fails.
    JoinResult result_in_time(const SplitDump& dump, const std::vector<std::string>& parts)
    {
        if (std::optional<JoinResult> at_once = begin_part_join(join, parts, utf8(dump.folder), 0.0)) return *at_once;
        std::optional<JoinResult> result;
        const auto taken = [&] { return (result = take_part_join(join)).has_value(); };
        const bool came_back = wait_until(taken, wait_limit, "the join's result", std::chrono::milliseconds(1));
        EXPECT_TRUE(came_back) << "blocked";
        if (!came_back) {
            release(dump.folder);
            EXPECT_TRUE(wait_until(taken, wait_limit, "the join's result once let go"));
        }
        return result.value_or(JoinResult{JoinOutcome::Stopped});
    }
    TempFolder temp;
    FifoRelease release;
    PartJoin join;
};

TEST_F(OddParts, APartThatIsNoFileIsRefusedWithoutBlocking)
{
    const SplitDump dump = make_split_dump(temp.path, "Base Game.nsp", {1000, 1000});
    const fs::path odd = dump.folder / "01";
    fs::create_directories(temp.path / "elsewhere");
    const struct {
        const char* what;
        void (*put)(const fs::path& at, const fs::path& elsewhere);
        PathFault fault;
    } cases[] = {
        {"a FIFO", [](const fs::path& at, const fs::path&) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
         PathFault::NotAFile},
        {"a link to a folder", [](const fs::path& at, const fs::path& elsewhere) { fs::create_symlink(elsewhere, at); },
         PathFault::Folder},
        {"a link to a device", [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/zero", at); },
         PathFault::NotAFile},
    };
    for (const auto& c : cases) {
        fs::remove(odd);
        c.put(odd, temp.path / "elsewhere");
        const JoinResult result = result_in_time(dump, dump.parts);
        EXPECT_EQ(result.outcome, JoinOutcome::ReadFailed) << c.what;
        EXPECT_EQ(result.part, dump.parts[1]) << c.what;
        EXPECT_EQ(result.part_fault, c.fault) << c.what;
        EXPECT_FALSE(part_join_running(join)) << c.what;
        EXPECT_EQ(names_beside(dump), std::vector<std::string>{"elsewhere"}) << c.what;
    }
}

// A part that was a file when the join began and is a FIFO when its turn comes is refused by the worker too.
TEST_F(OddParts, APartTurnedIntoAFifoMeanwhileIsRefusedWithoutBlocking)
{
    const SplitDump dump = make_split_dump(temp.path, "Base Game.nsp", {1000, 1000, 1000});
    join.after_chunk = [&] {
        const fs::path part = from_utf8(dump.parts[1]);
        if (fs::is_fifo(fs::symlink_status(part))) return;
        fs::remove(part);
        EXPECT_EQ(mkfifo(part.c_str(), 0600), 0);
    };
    ASSERT_FALSE(begin_part_join(join, dump.parts, utf8(dump.folder), 0.0));
    std::optional<JoinResult> result;
    const bool ended = wait_until([&] { return (result = take_part_join(join)).has_value(); }, wait_limit,
                                  "the join to end", std::chrono::milliseconds(1));
    EXPECT_TRUE(ended) << "blocked on the FIFO";
    if (!ended) {
        release(dump.folder);
        cancel_part_join(join);
        result = take_part_join(join);
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, JoinOutcome::ReadFailed);
    EXPECT_EQ(result->part, dump.parts[1]);
    EXPECT_EQ(result->part_fault, PathFault::NotAFile);
    EXPECT_TRUE(names_beside(dump).empty());
}

} // namespace
