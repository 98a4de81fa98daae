/*
 * Asks Windows for the free bytes and for the volume that holds the folder.
 */
#include "platform/disk_space.hpp"

#include <windows.h>

#include "platform/utf16_win32.hpp"

std::optional<DiskSpace> disk_space_at(const std::string& folder)
{
    if (folder.empty()) return std::nullopt;
    const std::wstring wide = to_utf16(folder);
    ULARGE_INTEGER available{};
    // This figure respects the calling user's quota, so it can be below the disk's total free
    // space.
    if (!GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr)) return std::nullopt;
    DiskSpace space{available.QuadPart, {}};
    wchar_t volume[MAX_PATH + 1];
    // If this fails, the free space is still returned, with drive left empty.
    if (GetVolumePathNameW(wide.c_str(), volume, MAX_PATH + 1)) {
        std::wstring name(volume);
        if (name.size() > 1 && name.back() == L'\\') name.pop_back(); // "C:\" reads as "C:"
        space.drive = to_utf8(name);
    }
    return space;
}
