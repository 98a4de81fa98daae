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

std::optional<uint64_t> process_start_time(int32_t pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return std::nullopt;
    FILETIME created{}, ended{}, kernel{}, user{};
    const BOOL got = GetProcessTimes(process, &created, &ended, &kernel, &user);
    CloseHandle(process);
    if (!got) return std::nullopt;
    return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}
