// The PowerShell command line split back with Windows' own rules gives every argument unchanged.
#include "setup/build_run.hpp"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "platform/utf16_win32.hpp"

namespace {

std::vector<std::string> split_like_windows(const std::string& command_line)
{
    int count = 0;
    wchar_t** args = CommandLineToArgvW(to_utf16(command_line).c_str(), &count);
    std::vector<std::string> split;
    for (int i = 0; i < count; ++i) split.push_back(to_utf8(args[i]));
    LocalFree(args);
    return split;
}

TEST(PowerShellCommandLine, SplitsBackIntoTheOriginalArguments)
{
    const std::string ps = "C:\\windows\\system32\\WindowsPowerShell\\v1.0\\powershell.exe";
    const std::string script = "C:\\Jogos\\CFT Recomp ñ\\gerar-cft.ps1";
    const FileChoices cases[] = {
        {"", "", "", ""},
        {"C:\\Games\\base game.nsp", "D:\\update [0100A7C2095D8800].nsp", "C:\\Users\\Ana\\.switch\\prod.keys", ""},
        {"C:\\日本\\🎮.nsp", "C:\\ñ\\u.nsp", "K:\\", "E:\\"},
        {"C:\\a\\\\", "C:\\b \\", "C:\\c", "F:\\DLC\\\\\\"},
    };
    for (const FileChoices& choices : cases) {
        std::vector<std::string> expected = {ps};
        for (const std::string& arg : build_arguments(script, choices)) expected.push_back(arg);
        EXPECT_EQ(split_like_windows(build_command_line(ps, script, choices)), expected)
            << build_command_line(ps, script, choices);
    }
}

} // namespace
