#pragma once
// A file written straight through to the system (no buffer of ours), so that what was written is complete on disk for
// any reader at once: the build log, the build's events file, the probe of a folder's rights.

#include <cstddef>
#include <cstdint>
#include <string>

struct FileWriter;

// Opens the file at path (UTF-8) as an empty plain file of its own; others may read it meanwhile. A plain file there
// is emptied; a link (or a junction), a FIFO or a socket is replaced by a new file, so that nothing is written where a
// planted link leads and no open waits for a reader. A device is written as it is: only the system's owner makes one.
// Null when it cannot be opened (a folder there, no rights), with the system's error number in error when asked for.
FileWriter* open_file_writer(const std::string& path, uint32_t* error = nullptr);
// Creates the file at path only when nothing has the name: what has it (a file, a folder, a FIFO, a link, a dangling
// one too) is neither opened nor followed, and name_taken says so. Null on any fault.
FileWriter* create_file_writer(const std::string& path, bool* name_taken = nullptr, uint32_t* error = nullptr);
// Writes all of data; false when the system took less, with its error number (a full disk: see is_disk_full).
bool write_file_writer(FileWriter* file, const char* data, std::size_t size, uint32_t* error = nullptr);
// False when a write only fails now (network file systems).
bool close_file_writer(FileWriter* file);

// The error a write fails with when the disk (or the user's quota) is full; the system's number for it.
bool is_disk_full(uint32_t error);
uint32_t disk_full_error();
