#pragma once
// The folder search: one folder (and its direct subfolders) searched for the base game, the update, the DLC folder and
// a prod.keys, as when the user picks "a folder with all of them" or at start-up.

#include <string>

#include "setup/settings.hpp"

// Places searched for prod.keys after the folder itself and its parent.
struct KeysPlaces {
    std::string profile_folder; // its ".switch" folder is where emulators keep the keys
    std::string setup_folder;
};

// The choices after searching folder; what is not found keeps its value, except the DLC folder, which a search that
// finds packages of the game rewrites. A path that is no folder changes nothing.
FileChoices detect_files_in(const std::string& folder, FileChoices choices, const KeysPlaces& places);
