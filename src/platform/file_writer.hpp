#pragma once
// A file written straight through to the system (no buffer of ours), so that what was written is complete on disk for
// any reader at once: the build log.

#include <cstddef>
#include <cstdint>
#include <string>

struct FileWriter;

// Creates or truncates the file at path (UTF-8); others may read it meanwhile. Null when it cannot be opened, with
// the system's error number in error when asked for.
FileWriter* open_file_writer(const std::string& path, uint32_t* error = nullptr);
// Writes all of data; false when the system took less, with its error number (a full disk: see is_disk_full).
bool write_file_writer(FileWriter* file, const char* data, std::size_t size, uint32_t* error = nullptr);
void close_file_writer(FileWriter* file);

// The error a write fails with when the disk (or the user's quota) is full; the system's number for it.
bool is_disk_full(uint32_t error);
uint32_t disk_full_error();
