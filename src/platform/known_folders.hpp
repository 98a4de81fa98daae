#pragma once
// The user's and the system's well-known folders.

#include <cstdint>
#include <string>

enum class KnownFolder : int32_t { LocalAppData, Profile, Downloads, System, Desktop };

// The folder as UTF-8 text, or empty text when the system cannot tell. On POSIX: LocalAppData is $XDG_DATA_HOME
// (default ~/.local/share), Profile is $HOME, Downloads and Desktop follow the XDG user directories, and System is
// empty (programs there are found on PATH).
std::string known_folder_path(KnownFolder folder);
