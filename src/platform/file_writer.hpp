#pragma once
// A file written straight through to the system (no buffer of ours), so that what was written is complete on disk for
// any reader at once: the build log.

#include <cstddef>
#include <string>

struct FileWriter;

// Creates or truncates the file at path (UTF-8); others may read it meanwhile. Null when it cannot be opened.
FileWriter* open_file_writer(const std::string& path);
// Writes all of data; false when the system took less.
bool write_file_writer(FileWriter* file, const char* data, std::size_t size);
void close_file_writer(FileWriter* file);
