#pragma once
// A split package: a dump made to a FAT32 card comes as a folder named like the package ("Base Game.nsp") holding
// parts "00", "01", ... of at most 4 GB each, which joined in order are the package.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr int split_parts_limit = 256; // two hex digits

struct SplitParts {
    std::vector<std::string> paths; // part 00, 01, ... up to the first one missing
    std::vector<uint64_t> sizes;    // of each of paths
    uint64_t total_size = 0;        // their sum
    int32_t missing = -1;           // the first number missing (or no file) below a later part; -1: none

    bool operator==(const SplitParts&) const = default;
};

// The parts of the folder at path when it is a split package: its name ends in ".nsp" (any case) and it holds part
// "00" (whatever else it holds). Nullopt for anything else. A part that is no regular file (a FIFO, a link to a
// folder) counts as missing; nothing is opened.
std::optional<SplitParts> split_parts_of(const std::string& path);

// The split package a path is part of: "X.nsp/00" gives "X.nsp"; empty when it is none.
std::string split_package_of_part(const std::string& path);

// A whole package can be made of them: no part is missing. Whether the data is all there the package's header tells.
inline bool split_parts_complete(const SplitParts& parts)
{
    return parts.missing < 0 && !parts.paths.empty();
}
