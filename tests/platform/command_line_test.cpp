// Windows command lines as text: an argument quoted when it needs it, a path always, trailing backslashes kept.
#include "platform/command_line.hpp"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, ArgumentsAreQuotedWhenTheyNeedIt)
{
    const struct {
        const char* arg;
        const char* quoted;
    } cases[] = {
        {"-NoUi", "-NoUi"},
        {"C:\\plain\\path", "C:\\plain\\path"}, // backslashes without a quote after them stay as they are
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\dir \\", "\"C:\\dir \\\\\""}, // the closing quote stays a quote
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"ñ 日本", "\"ñ 日本\""},
    };
    for (const auto& c : cases) EXPECT_EQ(quote_argument(c.arg), c.quoted) << c.arg;
}

TEST(CommandLine, PathsAreAlwaysQuotedWithTrailingBackslashesDoubled)
{
    const struct {
        const char* path;
        const char* quoted;
    } cases[] = {
        {"", "\"\""},
        {"C:\\Games\\base.nsp", "\"C:\\Games\\base.nsp\""},
        {"E:\\", "\"E:\\\\\""},
        {"C:\\DLC\\\\", "\"C:\\DLC\\\\\\\\\""},
        {"D:\\a b\\ñ", "\"D:\\a b\\ñ\""},
    };
    for (const auto& c : cases) EXPECT_EQ(quote_arg(c.path), c.quoted) << c.path;
}

TEST(CommandLine, TheProgramInQuotesThenEachArgumentByItsKind)
{
    const std::vector<CommandArgument> args = {{"-File"}, {"C:\\s.ps1", true}, {"two words"}, {"E:\\", true}};
    EXPECT_EQ(windows_command_line("C:\\p.exe", args), "\"C:\\p.exe\" -File \"C:\\s.ps1\" \"two words\" \"E:\\\\\"");
    EXPECT_EQ(argument_texts(args), (std::vector<std::string>{"-File", "C:\\s.ps1", "two words", "E:\\"}));
    EXPECT_EQ(windows_command_line("p", {}), "\"p\"");
}

} // namespace
