/*
 * Writes the bytes to a newly created temporary file, closes it, and renames it over the target,
 * so the target's name never leads to a half-written file. Control runs straight down
 * replace_through_temporary; every exit after the temporary exists either renames or deletes it.
 * The stop is looked at once, between the close and the rename.
 */
#include "platform/file_replace.hpp"

#include <windows.h>

#include <algorithm>

#include "platform/error_words_win32.hpp"
#include "platform/utf16_win32.hpp"

namespace {

ReplaceResult failed(DWORD error)
{
    return {ReplaceFault::System, system_words(error)};
}

bool write_all(HANDLE file, std::string_view bytes)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // WriteFile takes a DWORD: 4 GiB cast whole would become 0, and a write of nothing counts
        // as a failure here.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

ReplaceResult replace_through_temporary(const std::string& target, std::string_view bytes,
                                        const std::atomic<bool>* stop)
{
    const std::wstring wide_target = to_utf16(target);
    if (wide_target.empty()) return failed(ERROR_INVALID_NAME);
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < temporary_names_tried && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = to_utf16(temporary_name(target, attempt));
        // Shared for deletion, so that a writer given up at exit cannot keep remove_temporaries from its file.
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            // Only a taken name is worth another attempt; any other error would meet the next name
            // too.
            if (!name_taken(error, temporary)) return failed(error);
        }
    }
    if (file == INVALID_HANDLE_VALUE) return failed(ERROR_FILE_EXISTS);

    const bool written = write_all(file, bytes);
    // Closed before the result is judged, since a write can still fail at the close, and on every
    // path, so the handle never leaks.
    const bool closed = CloseHandle(file) != 0;
    if (!written || !closed) {
        DeleteFileW(temporary.c_str());
        return {ReplaceFault::DiskFull, {}};
    }
    if (stop != nullptr && stop->load()) {
        DeleteFileW(temporary.c_str());
        return {ReplaceFault::Stopped, {}};
    }
    if (!MoveFileExW(temporary.c_str(), wide_target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        // Fetched before DeleteFileW, which may overwrite the last error.
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        return failed(error);
    }
    return {};
}
