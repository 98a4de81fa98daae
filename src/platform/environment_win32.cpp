/*
 * Reads a variable as UTF-16 into a growing buffer and returns it as UTF-8.
 */
#include "platform/environment.hpp"

#include <windows.h>

#include "platform/utf16_win32.hpp"

std::optional<std::string> environment_variable(const char* name)
{
    const std::wstring wide_name = to_utf16(name);
    if (wide_name.empty()) return std::nullopt;
    // The value may change between the two calls; retry until it fits.
    std::wstring value(64, L'\0');
    for (;;) {
        // Cleared first because an empty value also returns length 0, and an old error could then
        // pass for a missing variable.
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (length < value.size()) {
            value.resize(length);
            return to_utf8(value);
        }
        // When the buffer is too small, length includes the closing zero: 100 characters give 101,
        // and the next call returns 100, which fits.
        value.resize(length);
    }
}
