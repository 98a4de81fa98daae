#include "platform/process.hpp"

#include <windows.h>

bool process_is_running(int32_t pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
    // A signalled process and a failed wait both count as gone.
    const DWORD wait = WaitForSingleObject(process, 0);
    CloseHandle(process);
    return wait == WAIT_TIMEOUT;
}

int32_t current_process_id()
{
    return static_cast<int32_t>(GetCurrentProcessId());
}

bool process_is_zombie(int32_t)
{
    return false; // a Windows process that has ended is gone for OpenProcess's caller too
}
