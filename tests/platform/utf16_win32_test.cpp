/*
 * Checks to_utf16 on UTF-8 sequences of one to four bytes and on text with a null inside it.
 */
#include "platform/utf16_win32.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ToUtf16, ConvertsPathsForWindowsCalls)
{
    // The last row is U+1F600: less 0x10000 it leaves 0xF600, whose upper ten bits give 0xD83D and
    // lower ten 0xDE00.
    const struct {
        const char* utf8;
        std::wstring utf16;
    } cases[] = {
        {"", L""},
        {"C:\\CFT\\Jogar no PC\\cft.exe", L"C:\\CFT\\Jogar no PC\\cft.exe"},
        {"a\xC3\xA7\xC3\xA3o", L"a\u00E7\u00E3o"},                            // two-byte sequences
        {"\xE2\x82\xAC", L"\u20AC"},                                          // three bytes
        {"\xF0\x9F\x98\x80", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}}, // a surrogate pair
    };
    for (const auto& c : cases) EXPECT_EQ(to_utf16(c.utf8), c.utf16) << c.utf8;
}

TEST(ToUtf16, KeepsEmbeddedLengthNotTerminator)
{
    // The explicit length keeps all five characters; built from the literal alone, the string
    // would stop at the null after two.
    const std::string text("ab\0cd", 5);
    EXPECT_EQ(to_utf16(text), std::wstring(L"ab\0cd", 5));
}

} // namespace
