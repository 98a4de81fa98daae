/*
 * Keeps a file handle in a heap record that the caller must hand back for closing. Writing goes on
 * piece by piece until all is taken; after a failure the earlier pieces stay in the file. Errors
 * are the system's own numbers.
 */
#include "platform/file_writer.hpp"

#include <windows.h>

#include <algorithm>

#include "platform/utf16_win32.hpp"

struct FileWriter {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

FileWriter* open_file_writer(const std::string& path, uint32_t* error)
{
    const std::wstring wide = to_utf16(path);
    // CREATE_ALWAYS empties an existing file. The sharing flags let others read, write, rename or
    // delete it while it is open here.
    const HANDLE handle =
        wide.empty() ? INVALID_HANDLE_VALUE
                     : CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && error != nullptr) *error = wide.empty() ? ERROR_PATH_NOT_FOUND : GetLastError();
    return handle != INVALID_HANDLE_VALUE ? new FileWriter{handle} : nullptr;
}

bool write_file_writer(FileWriter* file, const char* data, std::size_t size, uint32_t* error)
{
    if (file == nullptr) return false;
    while (size > 0) {
        // The system's count is 32 bits wide, so one call gets at most 1 GiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        const BOOL wrote = WriteFile(file->handle, data, chunk, &written, nullptr);
        if (!wrote || written == 0) {
            // A call that succeeds but writes nothing leaves no error to fetch, so it counts as a
            // full disk.
            if (error != nullptr) *error = wrote ? ERROR_DISK_FULL : GetLastError();
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

void close_file_writer(FileWriter* file)
{
    if (file == nullptr) return;
    CloseHandle(file->handle);
    delete file;
}

bool is_disk_full(uint32_t error)
{
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

uint32_t disk_full_error()
{
    return ERROR_DISK_FULL;
}
