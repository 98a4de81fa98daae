#include "platform/shell.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "test_files.hpp"

namespace fs = std::filesystem;

namespace {

bool wait_for_file(const fs::path& path)
{
    for (int i = 0; i < 250 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return fs::exists(path);
}

TEST(ShellOpen, StartsAProgramInItsFolderWithoutAShell)
{
    const fixtures::TempFolder temp;
    const fs::path& folder = temp.path;
    fs::create_directories(folder / "game dir");
    // A name a shell would split and run as two commands.
    const fs::path program = folder / "game dir" / "cft;touch injected";
    std::ofstream(program) << "#!/bin/sh\npwd > started-here\n";
    chmod(program.c_str(), 0755);

    EXPECT_TRUE(open_in_shell(program.string(), (folder / "game dir").string()));
    EXPECT_TRUE(wait_for_file(folder / "game dir" / "started-here"));
    std::ifstream in(folder / "game dir" / "started-here");
    std::string started_in;
    std::getline(in, started_in);
    EXPECT_EQ(fs::path(started_in), folder / "game dir");
    EXPECT_FALSE(fs::exists(folder / "game dir" / "injected"));
    EXPECT_FALSE(fs::exists("injected"));
}

TEST(ShellOpen, FailsForNothingOrAMissingFolder)
{
    EXPECT_FALSE(open_in_shell("", ""));
    const fixtures::TempFolder temp;
    const fs::path program = temp.path / "program";
    std::ofstream(program) << "#!/bin/sh\nexit 0\n";
    chmod(program.c_str(), 0755);
    EXPECT_FALSE(open_in_shell(program.string(), "/nonexistent/folder/for/sure"));
}

} // namespace
