#pragma once
// The folder search: one folder (and its direct subfolders) searched for the base game, the update, the DLC folder and
// a prod.keys, as when the user picks "a folder with all of them" or at start-up.

#include <atomic>
#include <cstdint>
#include <string>

#include "setup/choices/settings.hpp"

// Places searched for prod.keys after the folder itself and its parent.
struct KeysPlaces {
    std::string profile_folder; // its ".switch" folder is where emulators keep the keys
    std::string setup_folder;
};

// How a search running on a thread of its own is stopped and followed.
struct SearchSignals {
    const std::atomic<bool>& stop;        // set: return at the next package, the result is not used
    std::atomic<uint32_t>& packages_read; // counts up as packages are identified
    std::string* other_form = nullptr;    // when empty: the first dump found in a form the build does not take
};

// The choices after searching folder; what is not found keeps its value, except the DLC folder, which a search that
// finds packages of the game rewrites. A path that is no folder changes nothing. Of each kind a whole package comes
// first, then a split one that can be joined, then an incomplete one; cartridge images and compressed packages are
// never chosen (the first one met is named in signals).
FileChoices detect_files_in(const std::string& folder, FileChoices choices, const KeysPlaces& places,
                            const SearchSignals* signals = nullptr);
