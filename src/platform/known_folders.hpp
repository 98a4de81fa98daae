#pragma once
// The user's and the system's well-known folders.

#include <cstdint>
#include <string>

// Temp is the system's temporary folder where archive viewers open archives; OneDrive is the folder that client syncs.
enum class KnownFolder : int32_t { LocalAppData, Profile, Downloads, System, Desktop, Temp, OneDrive };

// The folder as UTF-8 text, or empty text when the system cannot tell. On POSIX: LocalAppData is $XDG_DATA_HOME
// (default ~/.local/share), Profile is $HOME, Downloads and Desktop follow the XDG user directories, and System, Temp
// and OneDrive are empty (programs are found on PATH; /tmp is an ordinary place to keep things; no such client).
std::string known_folder_path(KnownFolder folder);
