#pragma once
// Opening a file the user named, for reading. What stands at the path is judged by the handle that was opened, never
// by a look beforehand: a FIFO or a device put in a file's place after a look would block the open, or the first read,
// for good. The open itself never waits (a FIFO without a writer included), and anything that is no regular file is
// closed again at once. Every read of a chosen or reachable file goes through here.

#include <cstddef>
#include <cstdint>
#include <string>

enum class ReadFault : int32_t {
    None = 0,
    Missing,    // nothing there, a dangling link or a link loop
    Folder,     // a folder
    NotAFile,   // something that is no file: a FIFO, a socket, a device, a pipe
    Unreadable, // a file that does not open (permissions, a lock)
};

struct ReadOpen {
    ReadFault fault = ReadFault::None;
    std::string system_reason; // Unreadable: the system's own words, without the path
};

struct OpenedFile; // an open regular file, one system's handle

// The regular file at path (links followed), open for reading at its start; null with why not in result.
OpenedFile* open_file_to_read(const std::string& path, ReadOpen& result);
// The file's size as it is now (as when it was opened, if the system cannot tell).
uint64_t read_file_size(const OpenedFile* file);
// Up to size bytes from the file's place on: the count read (0 at the end), or -1 on a fault.
int64_t read_from_file(OpenedFile* file, void* out, std::size_t size);
// Moves the place to offset from the start; false on a fault.
bool seek_in_file(OpenedFile* file, uint64_t offset);
// The place from the start; -1 on a fault.
int64_t place_in_file(const OpenedFile* file);
void close_read_file(OpenedFile* file); // null: nothing

// All of a read of the file's first bytes: at most max_bytes, fewer at its end or where it stops reading.
std::string read_file_start(OpenedFile* file, std::size_t max_bytes);

struct SDL_IOStream;
// An SDL stream over the file, which it then owns (closing the stream closes the file); null on failure, the file
// closed too.
SDL_IOStream* stream_of_file(OpenedFile* file);
// The regular file at path as an SDL stream for reading; null with why not in result.
SDL_IOStream* open_read_stream(const std::string& path, ReadOpen& result);
