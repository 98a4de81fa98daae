/*
 * Windows versions of the platform calls: the path is fetched as UTF-16 and converted to UTF-8.
 */
#include "platform.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include <vector>

std::string own_executable_path()
{
    // Long paths need a bigger buffer than MAX_PATH; grow until the name fits.
    std::vector<wchar_t> wide(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
        if (length == 0) return {};
        // A truncated name returns the full buffer size, so only a smaller length is complete. The
        // buffer doubles from 260 to 520 and so on.
        if (length < wide.size()) {
            wide.resize(length);
            break;
        }
        if (wide.size() >= 32768) return {};
        wide.resize(wide.size() * 2);
    }
    int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string path(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), path.data(), size, nullptr, nullptr);
    return path;
}

void set_binary_stdout()
{
    // Flush first, so text already buffered is still written in the old mode.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool make_runnable(const std::string&)
{
    return true;
}
