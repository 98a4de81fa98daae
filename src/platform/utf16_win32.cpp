/*
 * Converts text between UTF-8 and UTF-16 in two passes, one to measure and one to fill. Failure
 * and empty input both give an empty string, so callers cannot tell them apart.
 */
#include "platform/utf16_win32.hpp"

#include <windows.h>

std::wstring to_utf16(std::string_view text)
{
    // The Windows calls take an int length and fail on zero; a larger size would not fit the cast
    // below.
    if (text.empty() || text.size() > 0x7fffffff) return {};
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    if (MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed) != needed) return {};
    return wide;
}

std::string to_utf8(std::wstring_view text)
{
    if (text.empty() || text.size() > 0x7fffffff) return {};
    const int length = static_cast<int>(text.size());
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string narrow(static_cast<std::size_t>(needed), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr) != needed)
        return {};
    return narrow;
}
