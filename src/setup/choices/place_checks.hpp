#pragma once
// Where setup runs, looked at before a build of 20 to 45 minutes: a folder it cannot write to, the temporary folder of
// an archive viewer, too little free space, a folder that a sync client keeps. Each is said once, under the choices;
// only the first stops the build, which could not even write its log.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk_space.hpp"
#include "platform/utf8_path.hpp" // is_folder_at
#include "setup/choices/places.hpp"

inline constexpr int tools_download_gb = 1; // what the first build downloads, as its note says

struct PlaceNotes {
    bool setup_folder_gone = false; // deleted or moved while setup runs: nothing can be built, nothing is made
    bool cannot_write = false;
    bool in_temp_folder = false;
    bool synced_by_onedrive = false;
    bool low_space = false;
    uint64_t free_bytes = 0;
    uint64_t needed_bytes = 0;
    std::string drive;

    bool operator==(const PlaceNotes&) const = default;
};

// What the checks ask of the system; tests give their own.
struct PlaceSystem {
    std::function<bool(const std::string& folder)> folder_exists = is_folder_at;
    std::function<bool(const std::string& folder)> can_write_in = can_create_file_in;
    std::function<std::optional<DiskSpace>(const std::string& folder)> disk_space = disk_space_at;
    std::string temp_folder;                   // empty: no such warning here
    std::vector<std::string> onedrive_folders; // empty: none

    // Creates and removes a small file in folder (made when missing, but never its parent); false when that cannot
    // be done.
    static bool can_create_file_in(const std::string& folder);
};

// This machine's temporary folder and OneDrive folders (its known folder and the OneDrive variable's, as the launch
// read it).
PlaceSystem place_system_of_this_machine(const std::optional<std::string>& onedrive_variable);

// The build needs room for two copies of the base game and the update, and the tools.
uint64_t space_needed(uint64_t base_size, uint64_t update_size);

// path is folder or inside it: separators of either kind, letters in any case (as Windows compares paths).
bool folder_holds(const std::string& folder, const std::string& path);

PlaceNotes check_place(const SetupPlaces& places, uint64_t base_size, uint64_t update_size, const PlaceSystem& system);

// The notes' texts in the order shown.
std::vector<std::string> place_note_texts(const PlaceNotes& notes);

