#pragma once
// Where setup lives: the extracted archive's folder, which holds the build script, and the fixed paths derived from it
// and from the per-user data folder. Fixed once setup has started.

#include <string>

#include "setup/choices/settings.hpp"

inline constexpr const char* build_script_name = "gerar-cft.ps1";
inline constexpr const char* game_files_folder_name = "Game Files"; // beside the script: the user's dump, if put there

struct SetupPlaces {
    std::string setup_folder; // holds the build script
    std::string release = default_release;
    std::string settings_path; // <local app data>/CFT-Recomp/setup.ini
    std::string build_folder;  // <setup folder>/build: every path below is in it
    std::string check_record_path; // <local app data>/CFT-Recomp/checked-files.txt: results of "Check the files"
    std::string events_path; // <build folder>/build-events.jsonl
    std::string log_path;    // <build folder>/setup-build.log
    std::string built_record_path;
    std::string build_lock_path; // held by every process of a running build, so no second one starts beside it
    std::string game_folder; // <setup folder>/Jogar no PC, where the build puts the game
    std::string game_exe;
};

// The first of at most four folders, from start upwards, that holds the build script; empty when none does.
// A start that ends with a separator names the folder itself.
std::string find_setup_folder(const std::string& start);

// Every path of a setup folder, its release tag read from its RELEASE file; the settings in local_app_data (empty: a
// folder relative to the working folder).
SetupPlaces setup_places_in(const std::string& setup_folder, const std::string& local_app_data);

// The build log's path inside the setup folder, as the user finds it there ("build/setup-build.log").
std::string log_path_in_setup_folder();

// The setup folder joined with a relative path (forward slashes become the system's separator).
std::string setup_path(const SetupPlaces& places, const std::string& relative);

// A path inside the setup folder relative to it, as the user sees it there ("build/setup-build.log"); other paths
// whole.
std::string setup_relative(const SetupPlaces& places, const std::string& path);

// The release tag in the setup folder's RELEASE file; "dev" when it cannot be read.
std::string release_of_setup_folder(const std::string& setup_folder);
