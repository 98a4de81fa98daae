#pragma once
// Free space where a folder lives, and the name of that place as the user knows it.

#include <cstdint>
#include <optional>
#include <string>

struct DiskSpace {
    uint64_t free_bytes = 0; // what this user may still write
    std::string drive;       // "C:" on Windows; the mount point elsewhere
};

// nullopt when the system cannot tell (the folder is gone, a network place that does not answer).
std::optional<DiskSpace> disk_space_at(const std::string& folder);
