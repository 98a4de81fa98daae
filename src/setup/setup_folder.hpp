#pragma once
// Where setup mode lives: the extracted archive's folder, which holds the build script.

#include <string>

inline constexpr const char* build_script_name = "gerar-cft.ps1";

// The first of at most four folders, from start upwards, that holds the build script; empty when none does.
// A start that ends with a separator names the folder itself.
std::string find_setup_folder(const std::string& start);

// The program's own folder (SDL's base path), or "." when it is unknown.
std::string program_folder();
