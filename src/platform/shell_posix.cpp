#include "platform/shell.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/child_process.hpp"

namespace {

bool is_executable_file(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

bool open_in_shell(const std::string& target, const std::string& working_folder)
{
    struct stat info {};
    if (target.empty() || stat(target.c_str(), &info) != 0) return false; // as the Windows shell refuses a missing file
    ChildLaunch launch;
    launch.working_folder = working_folder;
    // A program is started directly; anything else goes to the desktop's opener, the path as one argument.
    if (is_executable_file(target)) {
        launch.program = target.find('/') == std::string::npos ? "./" + target : target;
    } else {
        launch.program = "xdg-open";
        launch.args = {target};
    }
    return start_detached(launch);
}
