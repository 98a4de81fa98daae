#include "platform/tree_holders.hpp"

#include <windows.h>
#include <restartmanager.h>

#include "platform/utf16_win32.hpp"

namespace {

uint64_t ticks_of(const FILETIME& time)
{
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

} // namespace

// Windows keeps no list of a process's environment to look at from outside: only the lock names the holders, through
// the Restart Manager, which knows the processes that have a file open.
std::vector<TreeHolder> find_tree_holders(const std::string& lock_path, const std::string&)
{
    std::vector<TreeHolder> holders;
    if (lock_path.empty()) return holders;
    DWORD session = 0;
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
    if (RmStartSession(&session, 0, key) != ERROR_SUCCESS) return holders;
    const std::wstring path = to_utf16(lock_path);
    LPCWSTR files[] = {path.c_str()};
    if (RmRegisterResources(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS) {
        std::vector<RM_PROCESS_INFO> found(8);
        for (int attempt = 0; attempt < 4; ++attempt) {
            UINT needed = 0;
            UINT count = static_cast<UINT>(found.size());
            DWORD reasons = 0;
            const DWORD result = RmGetList(session, &needed, &count, found.data(), &reasons);
            if (result == ERROR_MORE_DATA) {
                found.resize(needed + 4);
                continue;
            }
            if (result != ERROR_SUCCESS) break;
            const DWORD self = GetCurrentProcessId();
            for (UINT i = 0; i < count && i < found.size(); ++i) {
                const RM_PROCESS_INFO& info = found[i];
                if (info.Process.dwProcessId == self) continue;
                holders.push_back({static_cast<int64_t>(info.Process.dwProcessId), to_utf8(info.strAppName),
                                   ticks_of(info.Process.ProcessStartTime)});
            }
            break;
        }
    }
    RmEndSession(session);
    return holders;
}

bool end_tree_holder(const TreeHolder& holder)
{
    if (holder.pid <= 0) return false;
    const HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                       static_cast<DWORD>(holder.pid));
    if (process == nullptr) return false;
    // The handle holds the process: once its start time is the one found, it is that very process that ends.
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    const bool same = GetProcessTimes(process, &created, &exited, &kernel, &user) != 0 &&
                      (holder.started == 0 || ticks_of(created) == holder.started);
    const bool asked = same && TerminateProcess(process, 1) != 0;
    CloseHandle(process);
    return asked;
}
