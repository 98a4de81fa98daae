/*
 * Reads through getenv; a variable set to nothing gives an empty string, not nullopt.
 */
#include "platform/environment.hpp"

#include <cstdlib>

std::optional<std::string> environment_variable(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}
