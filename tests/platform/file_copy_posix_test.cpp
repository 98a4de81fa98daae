// The copy among what only POSIX file systems hold: FIFOs, devices and links as sources or at a taken name are never
// opened (a FIFO would block the copy, a device would never end, a link would carry the bytes elsewhere), and a copy
// between two file systems, which the kernel's own copy refuses, still copies every byte.
#include "platform/file_copy.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <future>
#include <vector>

#include "game_files.hpp"
#include "test_files.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// Both ends of a FIFO opened without waiting, so that a copy blocked in opening either end goes on; they stay open
// until the test ends, so that what it writes meets a reader.
struct FifoRelease {
    std::vector<int> ends;
    void operator()(const fs::path& fifo)
    {
        for (const int flags : {O_RDONLY | O_NONBLOCK, O_WRONLY | O_NONBLOCK})
            if (const int fd = open(fifo.c_str(), flags); fd >= 0) ends.push_back(fd);
    }
    ~FifoRelease()
    {
        for (const int fd : ends) close(fd);
    }
};

// call on a thread of its own; fails when it does not come back within the wait limit, after release has let it go.
template <typename Call>
testing::AssertionResult returns_in_time(Call call, const std::function<void()>& release, const char* what)
{
    std::future<void> ended = std::async(std::launch::async, std::move(call));
    const testing::AssertionResult came_back = wait_until(
        [&] { return ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, wait_limit, what);
    if (!came_back) release();
    ended.get();
    return came_back;
}

TEST(FileCopyPosix, NoSourceThatIsNoFileIsOpened)
{
    TempFolder temp;
    fs::create_directories(temp.path / "folder");
    ASSERT_EQ(mkfifo((temp.path / "fifo").c_str(), 0600), 0);
    fs::create_symlink("folder", temp.path / "link to a folder");
    fs::create_symlink("fifo", temp.path / "link to a FIFO");
    fs::create_symlink("/dev/zero", temp.path / "link to a device");
    fs::create_symlink("gone", temp.path / "dangling link");
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> done{0};
    FifoRelease release_fifo;
    for (const char* name : {"fifo", "link to a folder", "link to a FIFO", "link to a device", "dangling link"}) {
        CopyResult created;
        NewFile* file = create_new_file(utf8(temp.path / (std::string("from ") + name)), created);
        ASSERT_NE(file, nullptr) << created.system_reason;
        CopyResult copied;
        EXPECT_TRUE(returns_in_time(
            [&] { copied = append_file(file, utf8(temp.path / name), {stop, done}); },
            [&] {
                stop = true; // a device read would never end
                release_fifo(temp.path / "fifo");
            },
            name));
        EXPECT_EQ(copied.fault, CopyFault::NotAFile) << name;
        close_new_file(file);
        EXPECT_EQ(done.load(), 0u) << name;
    }
}

TEST(FileCopyPosix, WhatHasTheNameIsNeverOpenedNorReplaced)
{
    TempFolder temp;
    write_file(temp.path / "real", "someone else's");
    write_file(temp.path / "ours", "joined");
    ASSERT_EQ(mkfifo((temp.path / "fifo").c_str(), 0600), 0);
    fs::create_symlink("real", temp.path / "link to a file");
    fs::create_symlink("gone", temp.path / "dangling link");
    FifoRelease release_fifo;
    for (const char* name : {"fifo", "link to a file", "dangling link"}) {
        CopyResult created;
        EXPECT_TRUE(returns_in_time([&] { EXPECT_EQ(create_new_file(utf8(temp.path / name), created), nullptr); },
                                    [&] { release_fifo(temp.path / "fifo"); }, name));
        EXPECT_EQ(created.fault, CopyFault::NameTaken) << name;
        EXPECT_EQ(rename_without_replacing(utf8(temp.path / "ours"), utf8(temp.path / name)).fault,
                  CopyFault::NameTaken)
            << name;
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(temp.path / "fifo")));
    EXPECT_EQ(read_text(temp.path / "link to a file"), "someone else's");
    EXPECT_FALSE(fs::exists(temp.path / "gone")) << "nothing made where the link leads";
    EXPECT_EQ(read_text(temp.path / "ours"), "joined");
}

// The kernel's copy refuses two file systems (or some kinds of them); the copy goes on through a buffer.
TEST(FileCopyPosix, BetweenTwoFileSystems)
{
    TempFolder temp;
    const fs::path shared_memory = "/dev/shm";
    struct stat here {}, there {};
    if (stat(temp.path.c_str(), &here) != 0 || stat(shared_memory.c_str(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system: /dev/shm is missing or on the temporary folder's";
    const fs::path source = shared_memory / ("cft-copy-" + temp.path.filename().string());
    const std::string bytes = patterned_bytes(3 * 65536 + 17, 5);
    write_file(source, bytes);
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> done{0};
    CopyResult result;
    NewFile* file = create_new_file(utf8(temp.path / "whole"), result);
    ASSERT_NE(file, nullptr) << result.system_reason;
    result = append_file(file, utf8(source), {stop, done, 65536});
    EXPECT_EQ(close_new_file(file).fault, CopyFault::None);
    fs::remove(source);
    EXPECT_EQ(result.fault, CopyFault::None) << result.system_reason;
    EXPECT_EQ(read_text(temp.path / "whole"), bytes);
    EXPECT_EQ(done.load(), bytes.size());
}

} // namespace
