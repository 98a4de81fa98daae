/*
 * Fills a shell link object through COM and saves it as a .lnk file. The calling thread must have
 * COM initialized, as com_initialize_thread does, before create_desktop_link runs.
 */
#include "platform/desktop_link.hpp"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/known_folders.hpp"
#include "platform/utf16_win32.hpp"

std::string desktop_link_path(const DesktopLink& link)
{
    return known_folder_path(KnownFolder::Desktop) + "\\" + link.name + ".lnk";
}

bool create_desktop_link(const DesktopLink& link)
{
    IShellLinkW* shell_link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shell_link))))
        return false;
    // The results of these three setters are not checked; only the save decides what is returned.
    shell_link->SetPath(to_utf16(link.target).c_str());
    shell_link->SetWorkingDirectory(to_utf16(link.working_folder).c_str());
    shell_link->SetDescription(to_utf16(link.description).c_str());
    bool saved = false;
    IPersistFile* file = nullptr;
    // Saving goes through a second interface of the same object, with a reference of its own, so
    // both pointers are released.
    if (SUCCEEDED(shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        saved = SUCCEEDED(file->Save(to_utf16(desktop_link_path(link)).c_str(), TRUE));
        file->Release();
    }
    shell_link->Release();
    return saved;
}
