#pragma once
// Writing a new file out of whole others at copy speed (a split package joined into one file). The new file is
// created exclusively, so nothing that stands at its name is ever opened or written through; each source is appended
// in chunks by the system's fastest way, with a stop and a count between chunks; only regular files are read, judged by
// the opened handle, so a FIFO or a device named as a source (or put in its place) never blocks; the finished file
// takes its name without replacing anything.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

enum class CopyFault : int32_t {
    None = 0,
    Stopped,     // the stop was set before a chunk
    NotAFile,    // the source is no regular file (nothing, a folder, a FIFO, a device): never read
    ReadFailed,  // the source did not open or read
    WriteFailed, // the new file did not take the bytes
    DiskFull,    // ... because its place (or the user's quota) is full
    NameTaken,   // something already has the name
};

struct CopyResult {
    CopyFault fault = CopyFault::None;
    std::string system_reason; // the system's own words, without the path; empty with None, Stopped and NotAFile
};

// Large enough that the calls cost nothing beside the bytes, small enough that a stop is seen at once even on a slow
// card, and a buffer this size stays in the processor's cache: measured, 1 and 4 MiB copy fastest through a buffer
// (natively and under Wine; 16 and 64 MiB slower) and as fast as any size in the kernel's copy.
inline constexpr uint64_t copy_chunk_bytes = 4ull << 20;

struct CopySignals {
    const std::atomic<bool>& stop;     // set: the copy ends Stopped before its next chunk
    std::atomic<uint64_t>& bytes_done; // counts up chunk by chunk
    uint64_t chunk_bytes = copy_chunk_bytes;
    const std::function<void()>* after_chunk = nullptr; // called on the copying thread after each chunk
};

struct NewFile; // a file being written, one system's handle

// Creates the file at path for writing, exclusively: a taken name (a file, a folder, a FIFO, a link, a dangling one
// too) gives NameTaken and is left as it was. Null on any fault.
NewFile* create_new_file(const std::string& path, CopyResult& result);
// Appends the whole regular file at source to file, up to the end the source has when it is read.
CopyResult append_file(NewFile* file, const std::string& source, const CopySignals& signals);
// Closes file (null: nothing); a write that only fails now (network file systems) is a fault too.
CopyResult close_new_file(NewFile* file);

// Gives the closed file at from the name to, never replacing what stands there: NameTaken, and from stays.
CopyResult rename_without_replacing(const std::string& from, const std::string& to);

// The per-system half of append_file: a source opened and judged by file_read, copied a chunk at a time and closed.
struct OpenedFile;
struct CopySource;
CopySource* copy_source_of(OpenedFile* file); // takes the file
// Bytes copied (0 at the source's end), or -1 with the fault in result.
int64_t copy_chunk(CopySource* source, NewFile* file, uint64_t max_bytes, CopyResult& result);
void close_copy_source(CopySource* source);
