#include "platform/file_writer.hpp"

#include <windows.h>

#include <algorithm>

#include "platform/utf16_win32.hpp"

struct FileWriter {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

FileWriter* open_file_writer(const std::string& path)
{
    const std::wstring wide = to_utf16(path);
    if (wide.empty()) return nullptr;
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle != INVALID_HANDLE_VALUE ? new FileWriter{handle} : nullptr;
}

bool write_file_writer(FileWriter* file, const char* data, std::size_t size)
{
    if (file == nullptr) return false;
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file->handle, data, chunk, &written, nullptr) || written == 0) return false;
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
