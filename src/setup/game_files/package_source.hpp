#pragma once
// The bytes of a package as one run: a single file, or the parts of a split package in order. Only regular files are
// ever read, judged by what opened.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PackageSource {
    std::vector<std::string> paths; // in order
    std::vector<uint64_t> sizes;    // of each, as they were when the source was made
    uint64_t size = 0;              // their sum
    bool split = false;             // the parts of a split package
    int32_t missing_part = -1;      // a split package: the first number missing below a later part; -1: none
};

// The source of the file or split package at path; nullopt for anything else (a FIFO, a folder without parts).
std::optional<PackageSource> package_source_of(const std::string& path);

struct SDL_IOStream;

// Reads a source, keeping the part it read last open: the few reads of one identification open each file once.
struct PackageReader {
    const PackageSource& source;
    SDL_IOStream* file = nullptr; // part open_part, open
    std::size_t open_part = 0;

    explicit PackageReader(const PackageSource& read) : source(read) {}
    PackageReader(const PackageReader&) = delete;
    PackageReader& operator=(const PackageReader&) = delete;
    ~PackageReader();
};

// Up to size bytes from offset on, across parts; the count read (short at the end, or where a part reads short).
std::size_t read_source_at(PackageReader& reader, uint64_t offset, unsigned char* out, std::size_t size);
