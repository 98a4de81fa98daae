#pragma once
// "Check the files": every content entry of a package that is named for its content id (32 hex digits, then ".nca" or
// ".cnmt.nca") is hashed with SHA-256; the first 16 bytes of the hash must be that id. Large sequential reads; the
// work can be stopped at any time and counts the bytes done, so it can run on threads of its own.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/game_files/packages.hpp"

using ContentId = std::array<uint8_t, 16>;

// The content id a file name states; nullopt for any other name.
std::optional<ContentId> content_id_of_name(std::string_view name);

// The entries of files that are named for their content, in the order of their data in the file.
std::vector<Pfs0File> content_files(const std::vector<Pfs0File>& files);

enum class CheckOutcome : int32_t { Match = 0, Damaged, Unreadable, Stopped };

struct ContentCheckResult {
    CheckOutcome outcome = CheckOutcome::Unreadable;
    int32_t contents = 0;       // content entries checked
    std::string damaged_entry;  // the first that does not match, with Damaged

    bool operator==(const ContentCheckResult&) const = default;
};

struct CheckSignals {
    const std::atomic<bool>& stop;    // set: the check returns Stopped at its next read
    std::atomic<uint64_t>& bytes_done; // counts up as content is hashed
    const std::function<void()>* before_read = nullptr; // for the tests: called before each read
};

inline constexpr std::size_t check_read_size = 4u << 20;

// Hashes every content entry of the package at path. A package with no content entries matches with 0 contents; a
// file that is gone, not a package, or shorter than its entries is Unreadable.
ContentCheckResult check_package_contents(const std::string& path, const CheckSignals& signals);

// What the checked contents of a package add up to (for a progress bar): their sizes' sum; 0 when unreadable.
uint64_t content_bytes_of(const std::string& path);
