#include "platform/path_limit.hpp"

#include <climits>

bool path_fits_system(std::string_view path)
{
    return path.size() < PATH_MAX; // PATH_MAX counts the terminating zero
}
