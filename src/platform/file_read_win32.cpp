// Windows opens without waiting for anything (an open of a pipe or a device returns at once) and judges the open
// handle: only a disk file that is no folder is kept. Folders open too (FILE_FLAG_BACKUP_SEMANTICS), so that the
// handle, not a look beforehand, says it is one.
#include "platform/file_read_win32.hpp"

#include <windows.h>

#include <algorithm>

#include "platform/error_words_win32.hpp"
#include "platform/utf16_win32.hpp"

struct OpenedFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    uint64_t size = 0; // when opened
};

namespace {

constexpr std::size_t largest_call = 1u << 30; // ReadFile takes a DWORD

ReadOpen failed_open(const std::wstring& wide, DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_CANT_RESOLVE_FILENAME: return {ReadFault::Missing, {}};
    case ERROR_PIPE_BUSY: return {ReadFault::NotAFile, {}}; // a pipe whose every instance is taken
    default: break;
    }
    // Refused: a folder the user may not read is still a folder; attributes open nothing.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {ReadFault::Folder, {}};
    return {ReadFault::Unreadable, system_words(error)};
}

} // namespace

OpenedFile* open_file_to_read(const std::string& path, ReadOpen& result)
{
    const std::wstring wide = to_utf16(path);
    if (wide.empty()) {
        result = {ReadFault::Missing, {}};
        return nullptr;
    }
    // Shared for everything: the file is the user's; a change meanwhile shows in its stamp afterwards.
    const HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        result = failed_open(wide, GetLastError());
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    ReadFault fault = ReadFault::None;
    if (GetFileType(handle) != FILE_TYPE_DISK)
        fault = ReadFault::NotAFile;
    else if (!GetFileInformationByHandle(handle, &info))
        fault = ReadFault::Unreadable;
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        fault = ReadFault::Folder;
    if (fault != ReadFault::None) {
        result = {fault, fault == ReadFault::Unreadable ? system_words(GetLastError()) : std::string()};
        CloseHandle(handle);
        return nullptr;
    }
    result = {};
    return new OpenedFile{handle, uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow};
}

uint64_t read_file_size(const OpenedFile* file)
{
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file->handle, &size)) return static_cast<uint64_t>(size.QuadPart);
    return file->size;
}

int64_t read_from_file(OpenedFile* file, void* out, std::size_t size)
{
    DWORD got = 0;
    if (!ReadFile(file->handle, out, static_cast<DWORD>(std::min(size, largest_call)), &got, nullptr)) return -1;
    return got;
}

bool seek_in_file(OpenedFile* file, uint64_t offset)
{
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file->handle, to, nullptr, FILE_BEGIN) != 0;
}

int64_t place_in_file(const OpenedFile* file)
{
    LARGE_INTEGER at{};
    if (!SetFilePointerEx(file->handle, LARGE_INTEGER{}, &at, FILE_CURRENT)) return -1;
    return at.QuadPart;
}

void close_read_file(OpenedFile* file)
{
    if (file == nullptr) return;
    CloseHandle(file->handle);
    delete file;
}

HANDLE handle_of(const OpenedFile* file)
{
    return file->handle;
}
