// Replacing a file whole: whatever stands at the target or at a temporary name, the write never blocks, never writes
// through something that is not ours, leaves the old file whole when it fails and leaves no temporary behind.
#include "platform/file_replace.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "game_files.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

enum class Standing { Nothing, OldFile, Folder, File, Fifo, LinkToFile, LinkToFifo, DanglingLink, LinkLoop };

// Puts what a case names at path.
void put(Standing standing, const fs::path& path)
{
    fs::create_directories(path.parent_path());
    switch (standing) {
    case Standing::Nothing: return;
    case Standing::OldFile: write_file(path, "old"); return;
    case Standing::File: write_file(path, "someone else's"); return;
    case Standing::Folder: fs::create_directories(path / "inside"); return;
#ifndef _WIN32
    case Standing::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); return;
    case Standing::LinkToFile:
        write_file(path.parent_path() / "real", "old");
        fs::create_symlink("real", path);
        return;
    case Standing::LinkToFifo:
        ASSERT_EQ(mkfifo((path.parent_path() / "pipe").c_str(), 0600), 0);
        fs::create_symlink("pipe", path);
        return;
    case Standing::DanglingLink: fs::create_symlink("gone/real", path); return;
    case Standing::LinkLoop:
        fs::create_symlink(path.filename().string() + ".b", path);
        fs::create_symlink(path.filename(), path.string() + ".b");
        return;
#else
    default: FAIL() << "no such thing on this system"; return;
#endif
    }
}

// Every FIFO in folder opened for reading without waiting: a writer blocked on one goes on. The reading ends stay
// open until it has, so that its writes do not meet a pipe without readers.
std::vector<int> release_fifos(const fs::path& folder)
{
    std::vector<int> readers;
#ifndef _WIN32
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        if (!entry.is_fifo(error)) continue;
        const int fd = open(entry.path().c_str(), O_RDONLY | O_NONBLOCK);
        if (fd >= 0) readers.push_back(fd);
    }
#else
    (void)folder;
#endif
    return readers;
}

// replace_file on a thread of its own; nullopt when it did not come back within the limit (it blocked).
std::optional<ReplaceResult> replace_within(const fs::path& path, const std::string& bytes,
                                            const std::atomic<bool>* stop = nullptr)
{
    std::packaged_task<ReplaceResult()> task([&] { return replace_file(utf8(path), bytes, stop); });
    std::future<ReplaceResult> result = task.get_future();
    std::thread writer(std::move(task));
    const bool came_back = result.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    const std::vector<int> readers = came_back ? std::vector<int>{} : release_fifos(path.parent_path());
    writer.join();
#ifndef _WIN32
    for (const int fd : readers) close(fd);
#endif
    if (!came_back) return std::nullopt;
    return result.get();
}

class FileReplace : public ::testing::Test {
protected:
    TempFolder temp;
};

TEST_F(FileReplace, WhatStandsAtTheTarget)
{
    const struct {
        const char* what;
        Standing standing;
        ReplaceFault fault;
        const char* written_at; // where the new bytes land, relative to the case's folder; null: nowhere
    } cases[] = {
        {"nothing, nor its folder", Standing::Nothing, ReplaceFault::None, "setup.ini"},
        {"an old file", Standing::OldFile, ReplaceFault::None, "setup.ini"},
        {"a folder", Standing::Folder, ReplaceFault::FolderInTheWay, nullptr},
#ifndef _WIN32
        {"a link: its target is replaced, the link stays", Standing::LinkToFile, ReplaceFault::None, "real"},
        {"a dangling link: the file is made where it leads", Standing::DanglingLink, ReplaceFault::None, "gone/real"},
        {"a FIFO: left alone", Standing::Fifo, ReplaceFault::NotAFile, nullptr},
        {"a link to a FIFO: left alone", Standing::LinkToFifo, ReplaceFault::NotAFile, nullptr},
        {"a link loop", Standing::LinkLoop, ReplaceFault::NotAFile, nullptr},
#endif
    };
    int index = 0;
    for (const auto& c : cases) {
        const fs::path folder = temp.path / std::to_string(index++);
        const fs::path target = folder / "setup.ini";
        put(c.standing, target);
        const std::optional<ReplaceResult> result = replace_within(target, "new");
        ASSERT_TRUE(result) << c.what << ": blocked";
        EXPECT_EQ(result->fault, c.fault) << c.what;
        if (c.written_at != nullptr) {
            EXPECT_EQ(read_text(folder / c.written_at), "new") << c.what;
        }
        switch (c.standing) { // what stood there is as it was, unless it was the file to replace
        case Standing::Folder: EXPECT_TRUE(fs::is_directory(target / "inside")) << c.what; break;
        case Standing::Fifo: EXPECT_TRUE(fs::is_fifo(fs::symlink_status(target))) << c.what; break;
        case Standing::LinkToFifo: EXPECT_TRUE(fs::is_fifo(fs::status(target))) << c.what; [[fallthrough]];
        case Standing::LinkToFile:
        case Standing::DanglingLink:
        case Standing::LinkLoop: EXPECT_TRUE(fs::is_symlink(target)) << c.what; break;
        default: break;
        }
        EXPECT_TRUE(names_holding(folder, ".tmp-").empty()) << c.what;
        if (fs::exists(folder / "gone")) {
            EXPECT_TRUE(names_holding(folder / "gone", ".tmp-").empty()) << c.what;
        }
    }
    EXPECT_EQ(replace_file("", "new").fault, ReplaceFault::NoPath);
    write_file(temp.path / "a file", "kept");
    const ReplaceResult below_a_file = replace_file(utf8(temp.path / "a file" / "setup.ini"), "new");
    EXPECT_EQ(below_a_file.fault, ReplaceFault::System);
    EXPECT_FALSE(below_a_file.system_reason.empty());
    EXPECT_EQ(read_text(temp.path / "a file"), "kept");
}

// The temporary is created exclusively: whatever already has a temporary's name is skipped and left as it was, never
// opened (a FIFO would block the write for ever) and never written through (a link would carry the bytes elsewhere).
TEST_F(FileReplace, WhatStandsAtATemporaryNameIsSkipped)
{
    const struct {
        const char* what;
        Standing standing;
    } cases[] = {
        {"a file", Standing::File},
        {"a folder", Standing::Folder},
#ifndef _WIN32
        {"a FIFO", Standing::Fifo},
        {"a link to a FIFO", Standing::LinkToFifo},
        {"a link to a file", Standing::LinkToFile},
#endif
    };
    int index = 0;
    for (const auto& c : cases) {
        const fs::path folder = temp.path / std::to_string(index++);
        const fs::path target = folder / "checked-files.txt";
        write_file(target, "old");
        const fs::path first = from_utf8(temporary_name(utf8(target), 0));
        put(c.standing, first);
        const std::optional<ReplaceResult> result = replace_within(target, "new");
        ASSERT_TRUE(result) << c.what << ": blocked";
        EXPECT_EQ(result->fault, ReplaceFault::None) << c.what;
        EXPECT_EQ(read_text(target), "new") << c.what;
        switch (c.standing) {
        case Standing::File: EXPECT_EQ(read_text(first), "someone else's") << c.what; break;
        case Standing::Folder: EXPECT_TRUE(fs::is_directory(first / "inside")) << c.what; break;
        case Standing::Fifo: EXPECT_TRUE(fs::is_fifo(fs::symlink_status(first))) << c.what; break;
        case Standing::LinkToFile: EXPECT_EQ(read_text(folder / "real"), "old") << c.what; [[fallthrough]];
        default: EXPECT_TRUE(fs::is_symlink(first)) << c.what; break;
        }
        EXPECT_EQ(names_holding(folder, ".tmp-").size(), 1u) << c.what << ": only what stood there";
    }
}

TEST_F(FileReplace, AFailedOrStoppedWriteLeavesTheOldFileWholeAndNoTemporary)
{
    const fs::path target = temp.path / "setup.ini";
    write_file(target, "old");

    // Every temporary name taken: nothing can be written.
    for (int attempt = 0; attempt < temporary_names_tried; ++attempt)
        fs::create_directory(from_utf8(temporary_name(utf8(target), attempt)));
    const ReplaceResult taken = replace_file(utf8(target), "new");
    EXPECT_EQ(taken.fault, ReplaceFault::System);
    EXPECT_FALSE(taken.system_reason.empty());
    EXPECT_EQ(read_text(target), "old");
    for (int attempt = 0; attempt < temporary_names_tried; ++attempt)
        fs::remove(from_utf8(temporary_name(utf8(target), attempt)));

    // Told to stop (a writer given up at exit): the temporary goes, the old file stays.
    const std::atomic<bool> stop{true};
    const std::optional<ReplaceResult> stopped = replace_within(target, "new", &stop);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->fault, ReplaceFault::Stopped);
    EXPECT_EQ(read_text(target), "old");
    EXPECT_TRUE(names_holding(temp.path, ".tmp-").empty());
}

// What a writer given up at exit may have left: only this process's regular files at the temporary names go.
TEST_F(FileReplace, LeftoverTemporariesOfThisProcessAreRemoved)
{
    const fs::path target = temp.path / "checked-files.txt";
    write_file(target, "whole");
    write_file(from_utf8(temporary_name(utf8(target), 0)), "half");
    write_file(from_utf8(temporary_name(utf8(target), 7)), "half");
    fs::create_directory(from_utf8(temporary_name(utf8(target), 1)));
    write_file(temp.path / "checked-files.txt.tmp-another", "not ours");
    remove_temporaries(utf8(target));
    EXPECT_FALSE(fs::exists(from_utf8(temporary_name(utf8(target), 0))));
    EXPECT_FALSE(fs::exists(from_utf8(temporary_name(utf8(target), 7))));
    EXPECT_TRUE(fs::is_directory(from_utf8(temporary_name(utf8(target), 1))));
    EXPECT_EQ(read_text(temp.path / "checked-files.txt.tmp-another"), "not ours");
    EXPECT_EQ(read_text(target), "whole");
}

} // namespace
