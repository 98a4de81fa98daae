// Appending whole files to a new one: every byte in order whatever the chunk, counted and stoppable between chunks,
// only regular files read; the new file never takes a taken name, nor does the finished one when it is renamed.
#include "platform/file_copy.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_files.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

constexpr uint64_t chunk = 4096; // the smallest the copy takes, so that small files span chunks

// Each test gets a fresh fixture, but stop, done and after_chunk live through the whole test. A
// test that copies more than once therefore carries their values from one copy_into to the next
// unless it resets them.
class FileCopy : public ::testing::Test {
protected:
    // Creates path, appends each source and closes it: the first fault met.
    CopyResult copy_into(const fs::path& path, const std::vector<fs::path>& sources)
    {
        CopyResult result;
        NewFile* file = create_new_file(utf8(path), result);
        // With no new file there is nothing to append to or close, and result already holds the
        // reason.
        if (file == nullptr) return result;
        const CopySignals signals{stop, done, chunk, &after_chunk};
        for (const fs::path& source : sources) {
            result = append_file(file, utf8(source), signals);
            // Going on would let the next source's result overwrite this fault.
            if (result.fault != CopyFault::None) break;
        }
        // Closed after a failed append too, so the tests can measure what was left at path. A
        // fault from the append outranks one from closing.
        const CopyResult closed = close_new_file(file);
        return result.fault != CopyFault::None ? result : closed;
    }
    TempFolder temp;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> done{0};
    // Empty unless a test sets it. The signals hold its address, so it may be assigned any time
    // before copy_into is called.
    std::function<void()> after_chunk;
};

TEST_F(FileCopy, SourcesAreAppendedWholeAndInOrder)
{
    const struct {
        const char* what;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {"one empty file", {0}},
        {"less than a chunk", {100}},
        {"a chunk exactly, then one byte", {chunk, 1}},
        {"chunks and a rest, an empty file between", {3 * chunk + 5, 0, chunk - 1}},
    };
    int index = 0;
    for (const auto& c : cases) {
        const fs::path folder = temp.path / std::to_string(index++);
        std::vector<fs::path> sources;
        std::string whole;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            sources.push_back(folder / ("source " + std::to_string(i)));
            write_file(sources.back(), patterned_bytes(c.sizes[i], static_cast<unsigned>(i)));
            // The expected text comes from the same calls that fill the sources, not from reading
            // them back, so a source damaged by the copy cannot hide a wrong result.
            whole += patterned_bytes(c.sizes[i], static_cast<unsigned>(i));
        }
        // The count runs on across sources and copies. Without the reset, the 4097 bytes of the
        // third case would be added to the 100 of the second.
        done = 0;
        const CopyResult result = copy_into(folder / "whole", sources);
        EXPECT_EQ(result.fault, CopyFault::None) << c.what << ": " << result.system_reason;
        EXPECT_EQ(read_text(folder / "whole"), whole) << c.what;
        EXPECT_EQ(done.load(), whole.size()) << c.what;
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            EXPECT_EQ(read_text(sources[i]), patterned_bytes(c.sizes[i], static_cast<unsigned>(i))) << c.what;
    }
}

TEST_F(FileCopy, AStopIsSeenBeforeTheNextChunk)
{
    const fs::path source = temp.path / "source";
    write_file(source, patterned_bytes(4 * chunk, 1));
    // Raised from within the copy once the first chunk is through, so 4096 of the 16384 bytes
    // arrive and the count agrees with the file's size.
    after_chunk = [&] { stop = true; };
    EXPECT_EQ(copy_into(temp.path / "after one chunk", {source}).fault, CopyFault::Stopped);
    EXPECT_EQ(done.load(), chunk);
    EXPECT_EQ(fs::file_size(temp.path / "after one chunk"), chunk);

    // Only the count is reset. stop is still true from the first copy, so this one ends before its
    // first chunk and leaves an empty file.
    done = 0;
    EXPECT_EQ(copy_into(temp.path / "stopped before", {source}).fault, CopyFault::Stopped);
    EXPECT_EQ(done.load(), 0u);
    EXPECT_EQ(fs::file_size(temp.path / "stopped before"), 0u);
}

TEST_F(FileCopy, WhatIsNoFileIsNotRead)
{
    fs::create_directories(temp.path / "a folder" / "inside");
    for (const char* name : {"a folder", "nothing"}) {
        // copy_into makes the new file before it looks at the source, so a refused source still
        // leaves an empty file to measure.
        EXPECT_EQ(copy_into(temp.path / (std::string("from ") + name), {temp.path / name}).fault, CopyFault::NotAFile)
            << name;
        EXPECT_EQ(fs::file_size(temp.path / (std::string("from ") + name)), 0u) << name;
    }
}

// Neither the new file nor the rename at the end ever takes a name that something has: what stands there stays.
TEST_F(FileCopy, ATakenNameIsLeftAlone)
{
    write_file(temp.path / "a file", "someone else's");
    fs::create_directories(temp.path / "a folder" / "inside");
    write_file(temp.path / "ours", "joined");
    for (const char* name : {"a file", "a folder"}) {
        CopyResult created;
        EXPECT_EQ(create_new_file(utf8(temp.path / name), created), nullptr) << name;
        EXPECT_EQ(created.fault, CopyFault::NameTaken) << name;
        EXPECT_FALSE(created.system_reason.empty()) << name;
        // A refused rename must also leave its source in place, as the next round and the rename
        // to a free name use "ours" again.
        const CopyResult renamed = rename_without_replacing(utf8(temp.path / "ours"), utf8(temp.path / name));
        EXPECT_EQ(renamed.fault, CopyFault::NameTaken) << name;
        EXPECT_FALSE(renamed.system_reason.empty()) << name;
    }
    EXPECT_EQ(read_text(temp.path / "a file"), "someone else's");
    EXPECT_TRUE(fs::is_directory(temp.path / "a folder" / "inside"));
    EXPECT_EQ(read_text(temp.path / "ours"), "joined");

    // Shows that the refusals above come from the taken names: a rename that refused everything
    // would pass the loop but fail here.
    EXPECT_EQ(rename_without_replacing(utf8(temp.path / "ours"), utf8(temp.path / "free")).fault, CopyFault::None);
    EXPECT_EQ(read_text(temp.path / "free"), "joined");
    EXPECT_FALSE(fs::exists(temp.path / "ours"));
}

} // namespace
