#pragma once
// The little that cft-fake-build needs from the operating system beyond SDL.

#include <string>

// The full path of this program's executable in UTF-8; empty when it cannot be found.
std::string own_executable_path();


// Standard output without any newline translation (Windows' text mode would add carriage returns).
void set_binary_stdout();

// Lets a copied program be started (the executable bits on POSIX; nothing to do on Windows).
bool make_runnable(const std::string& path);
