#pragma once
// Environment variables as UTF-8 text, whatever the system's code page.

#include <optional>
#include <string>

// nullopt when the variable is not set.
std::optional<std::string> environment_variable(const char* name);
