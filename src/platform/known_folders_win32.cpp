#include "platform/known_folders.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include "platform/utf16_win32.hpp"

namespace {

const KNOWNFOLDERID& folder_id(KnownFolder folder)
{
    switch (folder) {
    case KnownFolder::LocalAppData: return FOLDERID_LocalAppData;
    case KnownFolder::Profile: return FOLDERID_Profile;
    case KnownFolder::Downloads: return FOLDERID_Downloads;
    case KnownFolder::System: return FOLDERID_System;
    case KnownFolder::Desktop: return FOLDERID_Desktop;
    case KnownFolder::OneDrive: return FOLDERID_SkyDrive;
    case KnownFolder::Temp: break; // not a known folder: GetTempPathW below
    }
    return FOLDERID_LocalAppData;
}

} // namespace

std::string known_folder_path(KnownFolder folder)
{
    if (folder == KnownFolder::Temp) {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        if (length == 0 || length > MAX_PATH) return {};
        std::wstring path(temp, length);
        wchar_t long_form[MAX_PATH + 1]; // the system may give 8.3 names ("RUNNER~1"), which no other path uses
        const DWORD long_length = GetLongPathNameW(temp, long_form, MAX_PATH + 1);
        if (long_length > 0 && long_length <= MAX_PATH) path.assign(long_form, long_length);
        while (path.size() > 3 && path.back() == L'\\') path.pop_back(); // "C:\...\Temp", as the other folders
        return to_utf8(path);
    }
    PWSTR wide = nullptr;
    const HRESULT result = SHGetKnownFolderPath(folder_id(folder), 0, nullptr, &wide);
    std::string path;
    if (SUCCEEDED(result) && wide != nullptr) path = to_utf8(wide);
    CoTaskMemFree(wide); // Windows may hand out a buffer even when the call fails
    return path;
}
