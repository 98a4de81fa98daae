// Windows errors in the user's words, and the taken-name test the exclusive creates and moves share.
#include "platform/error_words_win32.hpp"

#include "platform/utf16_win32.hpp"

// Both functions work from an error code the caller already holds: one has Windows look up its
// message and trims the UTF-8 copy, the other consults the disk only when the code is ambiguous.
std::string system_words(DWORD error)
{
    wchar_t* text = nullptr;
    // Windows allocates the buffer and stores its address in text, hence the cast and the
    // LocalFree below. Inserts such as %1 stay as written, since no arguments are passed.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = length > 0 ? to_utf8(std::wstring_view(text, length)) : std::string();
    if (text != nullptr) LocalFree(text);
    // Strips in any order, so "Access is denied.\r\n" loses \n, \r and then the full stop.
    while (!words.empty() && (words.back() == '.' || words.back() == '\n' || words.back() == '\r' ||
                              words.back() == ' '))
        words.pop_back();
    return words.empty() ? "error " + std::to_string(error) : words;
}

bool name_taken(DWORD error, const std::wstring& name)
{
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return true;
    // Access denied can also mean missing rights, so it counts as taken only if something by that
    // name can be seen.
    return error == ERROR_ACCESS_DENIED && GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}
