// The writer of the build's log and events: whatever stands at the path, the file written is a plain file of its own
// at that path, nothing is written where a link leads, and no open waits for a FIFO's reader.
#include "platform/file_writer.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>

#include "game_files.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// What a case puts at the path before the writer opens it. The link and FIFO kinds are created
// only outside Windows; there the switch's default fails the test instead.
enum class Standing {
    Nothing, OldFile, HardLink, Folder, LinkToFile, LinkToFolder, DanglingLink, LinkLoop, FifoWithReader
};

TEST(FileWriter, OpensAPlainFileOfItsOwnWhateverStandsThere)
{
    const struct {
        const char* what;
        Standing standing;
        // False only for the folder, where the open must return null and set an error.
        bool opens;
    } cases[] = {
        {"nothing", Standing::Nothing, true},
        {"an old file", Standing::OldFile, true},
        {"a second name of a file", Standing::HardLink, true},
        {"a folder", Standing::Folder, false},
#ifndef _WIN32
        {"a link to a file", Standing::LinkToFile, true},
        {"a link to a folder", Standing::LinkToFolder, true},
        {"a dangling link", Standing::DanglingLink, true},
        {"a link loop", Standing::LinkLoop, true},
        {"a FIFO someone reads", Standing::FifoWithReader, true},
#endif
    };
    for (const auto& c : cases) {
        const TempFolder temp;
        const fs::path path = temp.path / "build" / "setup-build.log";
        const fs::path target = temp.path / "precious";
        fs::create_directories(path.parent_path());
        // Written in each case, so the closing check on it also covers cases that never refer to
        // it. Under HardLink it shares its data with the path, so truncating in place would change
        // it too.
        write_file(target, "someone else's");
        [[maybe_unused]] int reader = -1;
        switch (c.standing) {
        case Standing::Nothing: break;
        // Longer than "new", so bytes left over from the old content would show in the final read.
        case Standing::OldFile: write_file(path, "an older run's long log"); break;
        case Standing::HardLink: fs::create_hard_link(target, path); break;
        // The inner folder lets the check below tell an untouched folder from one emptied or
        // replaced.
        case Standing::Folder: fs::create_directories(path / "inside"); break;
#ifndef _WIN32
        case Standing::LinkToFile: fs::create_symlink(target, path); break;
        case Standing::LinkToFolder: fs::create_symlink(temp.path, path); break;
        case Standing::DanglingLink: fs::create_symlink(temp.path / "gone" / "log", path); break;
        case Standing::LinkLoop:
            // The two links name each other, so following them never reaches a file.
            fs::create_symlink(path.string() + ".b", path);
            fs::create_symlink(path, path.string() + ".b");
            break;
        case Standing::FifoWithReader:
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            reader = open(path.c_str(), O_RDONLY | O_NONBLOCK); // so that a writer's open would not wait
            ASSERT_GE(reader, 0);
            break;
#else
        default: FAIL() << "no such thing on this system";
#endif
        }
        uint32_t error = 0;
        FileWriter* file = open_file_writer(utf8(path), &error);
        ASSERT_EQ(file != nullptr, c.opens) << c.what << ": error " << error;
        if (file != nullptr) {
            EXPECT_TRUE(write_file_writer(file, "new", 3)) << c.what;
            close_file_writer(file);
            // symlink_status does not follow links, so a link to a plain file fails here.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << c.what << ": not a plain file of its own";
            EXPECT_EQ(read_text(path), "new") << c.what;
        } else {
            EXPECT_NE(error, 0u) << c.what;
            EXPECT_TRUE(fs::is_directory(path / "inside")) << c.what << ": left as it was";
        }
        EXPECT_EQ(read_text(target), "someone else's") << c.what << ": written through";
        // LinkToFolder points at temp.path, so a file created inside that folder under the log's
        // own name would land here.
        EXPECT_FALSE(fs::exists(temp.path / "setup-build.log")) << c.what << ": made where a link leads";
        EXPECT_FALSE(fs::exists(temp.path / "gone")) << c.what;
#ifndef _WIN32
        if (reader >= 0) {
            char byte = 0;
            // The descriptor still refers to the FIFO after its name is replaced. Read gives 0
            // with no writer, or -1 when one is open but nothing was written; 1 means a byte
            // arrived.
            EXPECT_LE(read(reader, &byte, 1), 0) << c.what << ": written into the FIFO";
            close(reader);
        }
#endif
    }
}

} // namespace
