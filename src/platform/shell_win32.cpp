/*
 * Passes the target as the file to open and gives no parameters, so spaces in the path do not
 * split it into arguments.
 */
#include "platform/shell.hpp"

#include <windows.h>
#include <shellapi.h>

#include "platform/utf16_win32.hpp"

bool open_in_shell(const std::string& target, const std::string& working_folder)
{
    const std::wstring file = to_utf16(target);
    if (file.empty()) return false; // the shell would open something of its own choosing
    const std::wstring folder = to_utf16(working_folder);
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", file.c_str(), nullptr,
                                           working_folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL);
    // The result is a number in the guise of a handle; values up to 32 are errors.
    return reinterpret_cast<INT_PTR>(result) > 32;
}
