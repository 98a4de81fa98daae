#pragma once
// The bytes of a package as one run: a single file, or the parts of a split package in order. Only regular files are
// ever opened.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PackageSource {
    std::vector<std::string> paths; // in order
    std::vector<uint64_t> sizes;    // of each, as they were when the source was made
    uint64_t size = 0;              // their sum
};

// The source of the file or split package at path; nullopt for anything else (a FIFO, a folder without parts).
std::optional<PackageSource> package_source_of(const std::string& path);

// Up to size bytes from offset on, across parts; the count read (short at the end, or where a part reads short).
std::size_t read_source_at(const PackageSource& source, uint64_t offset, unsigned char* out, std::size_t size);
