#pragma once
// How long a path this system takes: a longer one can name nothing here, so it is never taken as a choice.

#include <string_view>

// The UTF-8 path is within the system's limit (4096 bytes on Linux; 32,767 UTF-16 units on Windows).
bool path_fits_system(std::string_view path);
