/*
 * Finds the executable through the /proc/self/exe link and makes copies runnable with chmod.
 */
#include "platform.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

std::string own_executable_path()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    // readlink adds no terminator, so the length must be passed.
    return std::string(path, static_cast<std::size_t>(length));
}

void set_binary_stdout() {}

bool make_runnable(const std::string& path)
{
    return chmod(path.c_str(), 0755) == 0;
}
