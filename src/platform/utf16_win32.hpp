#pragma once
// UTF-8 to UTF-16 for paths on their way into Windows calls, and back for what Windows returns (Windows builds only).

#include <string>
#include <string_view>

// An empty or unconvertible text gives an empty result.
std::wstring to_utf16(std::string_view text);
std::string to_utf8(std::wstring_view text);
