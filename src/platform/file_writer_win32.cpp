/*
 * Works on files through bare Win32 handles. Opening goes in rounds: a file is created if the name
 * is free; otherwise whatever has the name is looked at, and a plain file is emptied in place
 * while a link, or a second name of a file, is removed so that the next round can create afresh.
 * The name can change hands between two system calls, so the helpers report that through a flag
 * meaning another round, while other faults end the opening with their error number. The caller
 * owns the FileWriter until close_file_writer frees it.
 */
#include "platform/file_writer.hpp"

#include <windows.h>

#include <algorithm>

#include "platform/error_words_win32.hpp"
#include "platform/utf16_win32.hpp"

struct FileWriter {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

namespace {

// Something put back at once each time it goes is given up on.
constexpr int replace_attempts = 4;
// Others may read, write, rename or delete the file while it is open here.
constexpr DWORD shared = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A link or a junction is opened as itself, never followed.
constexpr DWORD own_name_only = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;

FileWriter* failed(uint32_t* error, DWORD number)
{
    if (error != nullptr) *error = number;
    return nullptr;
}

bool gone(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The plain file there, emptied; null with swapped set when it was swapped for a link or a folder meanwhile, or was a
// second name of a file (then that name is gone).
FileWriter* open_standing(const std::wstring& wide, bool& swapped, uint32_t* error)
{
    swapped = false;
    // OPEN_EXISTING leaves the content alone: it is emptied only after the checks below, which ask
    // the open handle, since the name may lead elsewhere by now.
    const HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_WRITE, shared, nullptr, OPEN_EXISTING, own_name_only, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD number = GetLastError();
        swapped = gone(number);
        return failed(error, number);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        CloseHandle(handle);
        swapped = true;
        return failed(error, ERROR_ACCESS_DENIED);
    }
    if (info.nNumberOfLinks > 1) { // a second name of another file: only this name goes
        CloseHandle(handle);
        swapped = DeleteFileW(wide.c_str()) || gone(GetLastError());
        return failed(error, swapped ? ERROR_ALREADY_EXISTS : GetLastError());
    }
    // A handle just opened stands at position 0, so the end of the file moves there: 500 bytes
    // become 0.
    if (!SetEndOfFile(handle)) {
        // Taken before CloseHandle, which may set an error of its own.
        const DWORD number = GetLastError();
        CloseHandle(handle);
        return failed(error, number);
    }
    return new FileWriter{handle};
}

} // namespace

FileWriter* create_file_writer(const std::string& path, bool* taken, uint32_t* error)
{
    if (taken != nullptr) *taken = false;
    const std::wstring wide = to_utf16(path);
    if (wide.empty()) return failed(error, ERROR_PATH_NOT_FOUND);
    // CREATE_NEW tests the name and creates the file in one step, so nobody can slip in between.
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, shared, nullptr, CREATE_NEW, own_name_only, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD number = GetLastError();
        if (taken != nullptr) *taken = name_taken(number, wide);
        return failed(error, number);
    }
    return new FileWriter{handle};
}

FileWriter* open_file_writer(const std::string& path, uint32_t* error)
{
    const std::wstring wide = to_utf16(path);
    // A link takes two rounds: the first finds the name taken and removes the link, the second
    // creates the file.
    for (int attempt = 0; attempt < replace_attempts; ++attempt) {
        bool taken = false;
        if (FileWriter* file = create_file_writer(path, &taken, error)) return file;
        if (!taken) return nullptr;
        const DWORD attributes = GetFileAttributesW(wide.c_str()); // of a link itself, not where it leads
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD number = GetLastError();
            if (gone(number)) continue;
            return failed(error, number);
        }
        // Tested before the plain folder below: a link to a folder has both attributes and would
        // otherwise be refused as a folder.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) { // only the link goes, never what it leads to
            const BOOL removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? RemoveDirectoryW(wide.c_str())
                                                                              : DeleteFileW(wide.c_str());
            if (!removed && !gone(GetLastError())) return failed(error, GetLastError());
            continue;
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return failed(error, ERROR_ACCESS_DENIED);
        bool swapped = false;
        if (FileWriter* file = open_standing(wide, swapped, error)) return file;
        if (!swapped) return nullptr;
    }
    return failed(error, ERROR_ALREADY_EXISTS);
}

bool write_file_writer(FileWriter* file, const char* data, std::size_t size, uint32_t* error)
{
    if (file == nullptr) return false;
    while (size > 0) {
        // WriteFile counts in 32 bits, so larger data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes three writes.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        const BOOL wrote = WriteFile(file->handle, data, chunk, &written, nullptr);
        // A write that succeeds with 0 bytes would repeat forever, so it counts as a full disk.
        if (!wrote || written == 0) {
            if (error != nullptr) *error = wrote ? ERROR_DISK_FULL : GetLastError();
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool close_file_writer(FileWriter* file)
{
    if (file == nullptr) return true;
    const bool closed = CloseHandle(file->handle) != 0;
    // Freed even when CloseHandle fails, so the pointer is dead after either result.
    delete file;
    return closed;
}

bool is_disk_full(uint32_t error)
{
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

uint32_t disk_full_error()
{
    return ERROR_DISK_FULL;
}
