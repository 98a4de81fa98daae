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
    }
    return FOLDERID_LocalAppData;
}

} // namespace

std::string known_folder_path(KnownFolder folder)
{
    PWSTR wide = nullptr;
    const HRESULT result = SHGetKnownFolderPath(folder_id(folder), 0, nullptr, &wide);
    std::string path;
    if (SUCCEEDED(result) && wide != nullptr) path = to_utf8(wide);
    CoTaskMemFree(wide); // Windows may hand out a buffer even when the call fails
    return path;
}
