// Command lines split back with Windows' own rules give every argument unchanged: the PowerShell line of a build and
// the process layer's quoting of any argument.
#include "setup/background/build_process.hpp"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "platform/utf16_win32.hpp"

namespace {

// Returns the arguments as a started program would receive them, with the program itself first.
// Text goes in and comes out as UTF-8, so the tests can compare it with what they put together.
std::vector<std::string> split_like_windows(const std::string& command_line)
{
    int count = 0;
    wchar_t** args = CommandLineToArgvW(to_utf16(command_line).c_str(), &count);
    std::vector<std::string> split;
    for (int i = 0; i < count; ++i) split.push_back(to_utf8(args[i]));
    // The array and its strings are one block owned by the caller, so they are copied into the
    // vector before it is freed.
    LocalFree(args);
    return split;
}

TEST(PowerShellCommandLine, SplitsBackIntoTheOriginalArguments)
{
    const std::string ps = "C:\\windows\\system32\\WindowsPowerShell\\v1.0\\powershell.exe";
    const std::string script = "C:\\Jogos\\CFT Recomp ñ\\gerar-cft.ps1";
    // Spaces, brackets and characters outside ASCII are mixed with paths ending in backslashes.
    // Those are the hard ones: a single backslash before a closing quote escapes the quote, so
    // "K:\" in quotes would swallow the arguments after it unless the backslash is doubled.
    const FileChoices cases[] = {
        {"", "", "", ""},
        {"C:\\Games\\base game.nsp", "D:\\update [0100A7C2095D8800].nsp", "C:\\Users\\Ana\\.switch\\prod.keys", ""},
        {"C:\\日本\\🎮.nsp", "C:\\ñ\\u.nsp", "K:\\", "E:\\"},
        {"C:\\a\\\\", "C:\\b \\", "C:\\c", "F:\\DLC\\\\\\"},
    };
    for (const FileChoices& choices : cases) {
        const std::vector<CommandArgument> args = build_arguments(script, choices);
        // The arguments from build_arguments do not include the program, which
        // windows_command_line puts in front.
        std::vector<std::string> expected = {ps};
        for (const std::string& arg : argument_texts(args)) expected.push_back(arg);
        const std::string line = windows_command_line(ps, args);
        EXPECT_EQ(split_like_windows(line), expected) << line;
    }
}

TEST(ProcessCommandLine, AnyArgumentSplitsBackUnchanged)
{
    // An empty argument vanishes unless it is quoted, and a tab separates arguments just as a
    // space does. Backslashes are literal except before a quote, hence the ones in the middle,
    // before a quote and at the end.
    const std::vector<std::string> args = {"", "plain", "two words", "say \"hi\"", "C:\\dir \\", "a\\\"b",
                                           "trailing\\\\", "tab\there", "ñ 日本 🎮"};
    std::string line = quote_argument("C:\\p.exe");
    for (const std::string& arg : args) line.append(" ").append(quote_argument(arg));
    std::vector<std::string> expected = {"C:\\p.exe"};
    expected.insert(expected.end(), args.begin(), args.end());
    EXPECT_EQ(split_like_windows(line), expected) << line;
}

} // namespace
