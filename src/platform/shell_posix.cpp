#include "platform/shell.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool is_executable_file(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Starts argv[0] (searched on PATH) detached from this process. True once exec succeeded; a close-on-exec pipe
// tells the parent whether it did.
bool spawn_detached(const char* const argv[], const std::string& working_folder)
{
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        // Double fork so the started program is never our zombie.
        setsid();
        const pid_t grandchild = fork();
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        if (!working_folder.empty() && chdir(working_folder.c_str()) != 0) {
            const int error = errno;
            (void)!write(report[1], &error, sizeof error);
            _exit(127);
        }
        execvp(argv[0], const_cast<char* const*>(argv));
        const int error = errno;
        (void)!write(report[1], &error, sizeof error);
        _exit(127);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool shell_open(const std::string& target, const std::string& working_folder)
{
    if (target.empty()) return false;
    // A program is started directly; anything else goes to the desktop's opener.
    if (is_executable_file(target)) {
        const char* argv[] = {target.c_str(), nullptr};
        return spawn_detached(argv, working_folder);
    }
    const char* argv[] = {"xdg-open", target.c_str(), nullptr};
    return spawn_detached(argv, working_folder);
}
