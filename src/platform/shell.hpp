#pragma once
// Handing a file or folder to the desktop, as a double click would.

#include <string>

// Opens target (a program is started, a folder is shown) with working_folder as the working folder when it is not
// empty. Returns true when the desktop accepted it. The path is passed as one argument, never through a shell.
bool open_in_shell(const std::string& target, const std::string& working_folder);

// How a mode hands a path to the desktop; tests put a recorder in its place.
using ShellOpener = bool (*)(const std::string& target, const std::string& working_folder);
