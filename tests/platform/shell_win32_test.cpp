#include "platform/shell.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

std::string windows_path(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

TEST(ShellOpen, StartsAProgramAndReportsAMissingOne)
{
    // Without CFT_EVENTS the stand-in build ends at once: starting it is all this looks at.
    const std::string program = windows_path(CFT_FAKE_BUILD_EXE);
    const std::string folder = program.substr(0, program.find_last_of('\\'));
    EXPECT_TRUE(open_in_shell(program, folder));
    EXPECT_FALSE(open_in_shell(folder + "\\no such program.exe", folder));
    EXPECT_FALSE(open_in_shell("", ""));
}

} // namespace
