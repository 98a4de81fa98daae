/*
 * Gets free space from statvfs and finds the mount point by climbing the parent folders.
 */
#include "platform/disk_space.hpp"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "platform/utf8_path.hpp"

namespace {

// The highest folder above path on the same file system: where it is mounted.
std::string mount_point_of(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return path;
    std::string mount = path;
    // A change of device ends the climb: if /home is its own file system, /home/u gives /home
    // because / has another st_dev.
    for (std::string above = parent_folder(mount); !above.empty() && above != mount; above = parent_folder(mount)) {
        struct stat up {};
        if (stat(above.c_str(), &up) != 0 || up.st_dev != info.st_dev) break;
        mount = above;
    }
    return mount;
}

} // namespace

std::optional<DiskSpace> disk_space_at(const std::string& folder)
{
    struct statvfs space {};
    if (folder.empty() || statvfs(folder.c_str(), &space) != 0) return std::nullopt;
    // f_bavail leaves out blocks reserved for root and counts in units of f_frsize; it is widened
    // before the multiplication.
    return DiskSpace{static_cast<uint64_t>(space.f_bavail) * space.f_frsize, mount_point_of(folder)};
}
