// Windows copies through a buffer of this process; the name is taken with a move that does not replace.
#include "platform/file_copy.hpp"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/error_words_win32.hpp"
#include "platform/file_read_win32.hpp"
#include "platform/file_writer.hpp"
#include "platform/utf16_win32.hpp"

struct NewFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

struct CopySource {
    OpenedFile* file = nullptr;
    HANDLE handle = INVALID_HANDLE_VALUE; // file's
    std::vector<char> buffer;
};

namespace {

constexpr uint64_t largest_call = 1u << 30; // ReadFile and WriteFile take a DWORD

CopyResult failed(CopyFault fault, DWORD error)
{
    if (fault == CopyFault::WriteFailed && is_disk_full(error)) fault = CopyFault::DiskFull;
    return {fault, system_words(error)};
}

bool write_all(HANDLE file, const char* data, DWORD size, CopyResult& result)
{
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(file, data, size, &written, nullptr)) {
            result = failed(CopyFault::WriteFailed, GetLastError());
            return false;
        }
        if (written == 0) { // taken nothing without a word: the disk is full
            result = failed(CopyFault::WriteFailed, ERROR_DISK_FULL);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

NewFile* create_new_file(const std::string& path, CopyResult& result)
{
    const std::wstring wide = to_utf16(path);
    if (wide.empty()) {
        result = failed(CopyFault::WriteFailed, ERROR_INVALID_NAME);
        return nullptr;
    }
    // CREATE_NEW never opens what has the name; shared for reading and deletion, so that nobody is kept from a file
    // that is only ours while it is written.
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        result = name_taken(error, wide) ? CopyResult{CopyFault::NameTaken, system_words(error)}
                                         : failed(CopyFault::WriteFailed, error);
        return nullptr;
    }
    result = {};
    return new NewFile{handle};
}

CopyResult close_new_file(NewFile* file)
{
    if (file == nullptr) return {};
    const bool closed = CloseHandle(file->handle) != 0;
    const DWORD error = GetLastError();
    delete file;
    return closed ? CopyResult{} : failed(CopyFault::WriteFailed, error);
}

CopySource* copy_source_of(OpenedFile* file)
{
    return new CopySource{file, handle_of(file), {}};
}

int64_t copy_chunk(CopySource* source, NewFile* file, uint64_t max_bytes, CopyResult& result)
{
    const auto wanted = static_cast<DWORD>(std::min(max_bytes, largest_call));
    source->buffer.resize(wanted);
    DWORD got = 0;
    if (!ReadFile(source->handle, source->buffer.data(), wanted, &got, nullptr)) {
        result = failed(CopyFault::ReadFailed, GetLastError());
        return -1;
    }
    if (!write_all(file->handle, source->buffer.data(), got, result)) return -1;
    return got;
}

void close_copy_source(CopySource* source)
{
    if (source == nullptr) return;
    close_read_file(source->file);
    delete source;
}

CopyResult rename_without_replacing(const std::string& from, const std::string& to)
{
    const std::wstring wide_from = to_utf16(from);
    const std::wstring wide_to = to_utf16(to);
    if (wide_from.empty() || wide_to.empty()) return failed(CopyFault::WriteFailed, ERROR_INVALID_NAME);
    // Without MOVEFILE_REPLACE_EXISTING a taken name is refused; without MOVEFILE_COPY_ALLOWED it stays a rename.
    if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), 0)) return {};
    const DWORD error = GetLastError();
    return name_taken(error, wide_to) ? CopyResult{CopyFault::NameTaken, system_words(error)}
                                      : failed(CopyFault::WriteFailed, error);
}
