#pragma once
// Setup mode of the real program, natively or under Wine: paths as it sees them, its settings file, PowerShell's
// stand-in, and a setup folder to run it in.

#include <filesystem>
#include <string>

#include "program_run.hpp"

// The path as the program sees it: unchanged natively, on Wine's drive Z: with backslashes under Wine.
std::string seen_by_program(const std::filesystem::path& path);

// Where the program keeps setup.ini: the data folder natively, the user's LocalAppData inside the Wine prefix.
std::filesystem::path settings_file(const std::filesystem::path& data_home);

// Puts cft-fake-build where the program finds PowerShell: "pwsh" in bin_folder natively (to be put on PATH),
// powershell.exe in the prefix's System folder under Wine. Empty when there is no stand-in to put.
std::filesystem::path install_powershell(const std::filesystem::path& bin_folder);

// A setup folder (the script, the program) under root; with game_files, a "Game Files" folder holding the US base
// game, its update, two DLC and a prod.keys.
struct SetupFolder {
    std::filesystem::path root;
    std::filesystem::path setup;
    std::filesystem::path program;
};
SetupFolder make_setup_folder(const std::filesystem::path& root, bool game_files);

// A run of the program in that folder with its own data, home and PATH, taking a screenshot to shot.
ProgramRun setup_run(const SetupFolder& folder, const std::filesystem::path& shot);

// A run that starts the build at once, PowerShell's stand-in playing the scenario file, and takes no screenshot.
ProgramRun autobuild_run(const SetupFolder& folder, const std::filesystem::path& scenario);
