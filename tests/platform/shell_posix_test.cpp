/*
 * Starts small shell scripts through open_in_shell and judges the result by the files they leave
 * behind. The script writes to a relative name, so where its file turns up tells which folder it
 * ran in, and the program's own name would leave another file if a shell read it as a command
 * line. The remaining checks expect false for an empty request and for a folder that does not
 * exist.
 */
#include "platform/shell.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "test_files.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;

namespace {

TEST(ShellOpen, StartsAProgramInItsFolderWithoutAShell)
{
    const fixtures::TempFolder temp;
    const fs::path& folder = temp.path;
    fs::create_directories(folder / "game dir");
    // A name a shell would split and run as two commands.
    const fs::path program = folder / "game dir" / "cft;touch injected";
    std::ofstream(program) << "#!/bin/sh\npwd > started-here\n";
    // The temporary stream has closed the script by now, and without the execute bit it could not
    // be started directly.
    chmod(program.c_str(), 0755);

    EXPECT_TRUE(open_in_shell(program.string(), (folder / "game dir").string()));
    // The file is there from the redirection on, its line once pwd has written it.
    std::string started_in;
    EXPECT_TRUE(fixtures::wait_until(
        [&] {
            started_in = fixtures::read_text(folder / "game dir" / "started-here");
            return !started_in.empty() && started_in.back() == '\n';
        },
        fixtures::wait_limit, "the started program's line"));
    EXPECT_EQ(fs::path(started_in.substr(0, started_in.size() - 1)), folder / "game dir");
    EXPECT_FALSE(fs::exists(folder / "game dir" / "injected"));
    // A shell that had not changed folder would leave the file in the test's own working folder.
    EXPECT_FALSE(fs::exists("injected"));
}

TEST(ShellOpen, FailsForNothingOrAMissingFolder)
{
    EXPECT_FALSE(open_in_shell("", ""));
    const fixtures::TempFolder temp;
    const fs::path program = temp.path / "program";
    std::ofstream(program) << "#!/bin/sh\nexit 0\n";
    chmod(program.c_str(), 0755);
    // The program itself can run, so the missing folder is the only reason left to fail.
    EXPECT_FALSE(open_in_shell(program.string(), "/nonexistent/folder/for/sure"));
}

} // namespace
