#include "platform/child_process.hpp"
#include "platform/process.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

extern char** environ;

struct ChildProcess {
    pid_t pid = -1;
    std::string tree_marker; // NAME=value in the environment of every process of the tree; empty without a tree
    bool end_tree_on_release = false;
    std::optional<int> exit_code;
};

struct ChildPipe {
    int fd = -1;
};

namespace {

constexpr const char* tree_variable = "CFT_PROCESS_TREE";
constexpr int kill_rounds = 50;

// Descriptors the child gets: -1 means the null device.
struct ChildFds {
    int in = -1;
    int out = -1;
    int err = -1;
};

void close_fd(int& fd)
{
    if (fd >= 0) close(fd);
    fd = -1;
}

std::string unique_marker()
{
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    return std::string(tree_variable) + "=" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(random());
}

std::vector<std::string> child_environment(const ChildLaunch& launch, const std::string& marker)
{
    std::vector<std::string> env;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) env.emplace_back(*entry);
    const auto remove = [&](const std::string& name) {
        std::erase_if(env, [&](const std::string& e) { return e.size() > name.size() && e[name.size()] == '=' &&
                                                              e.compare(0, name.size(), name) == 0; });
    };
    remove(tree_variable); // a tree of our own is never mistaken for a parent's
    for (const auto& [name, value] : launch.environment) {
        remove(name);
        if (value) env.push_back(name + "=" + *value);
    }
    if (!marker.empty()) env.push_back(marker);
    return env;
}

std::string path_of(const std::vector<std::string>& env)
{
    for (const std::string& entry : env)
        if (entry.rfind("PATH=", 0) == 0) return entry.substr(5);
    return "/usr/local/bin:/usr/bin:/bin";
}

// The program to exec: as given when it names a path, else the first executable match on PATH. Empty: not found.
std::string resolve_program(const std::string& program, const std::vector<std::string>& env)
{
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) return program;
    const std::string path = path_of(env);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find(':', start);
        std::string folder = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (folder.empty()) folder = ".";
        const std::string candidate = folder + "/" + program;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void exec_child(const char* program, char* const* argv, char* const* envp, const ChildFds& fds,
                             const char* working_folder, bool own_group, bool new_session, int report)
{
    if (new_session) setsid();
    if (own_group) setpgid(0, 0);
    const int null_fd = open("/dev/null", O_RDWR);
    const int targets[] = {fds.in, fds.out, fds.err};
    for (int target = 0; target < 3; ++target) {
        const int source = targets[target] >= 0 ? targets[target] : null_fd;
        if (source >= 0 && source != target) dup2(source, target);
        if (source == target) fcntl(target, F_SETFD, 0); // keep it across exec
    }
    // Nothing else of ours leaks into the child, descriptors that libraries opened without close-on-exec included;
    // only the report pipe stays (it closes on exec).
    const unsigned first = 3;
    const bool closed = report >= static_cast<int>(first)
                            ? (report == static_cast<int>(first) ||
                               syscall(SYS_close_range, first, static_cast<unsigned>(report) - 1, 0u) == 0) &&
                                  syscall(SYS_close_range, static_cast<unsigned>(report) + 1, ~0u, 0u) == 0
                            : syscall(SYS_close_range, first, ~0u, 0u) == 0;
    if (!closed) {
        for (int fd = static_cast<int>(first); fd < 4096; ++fd)
            if (fd != report) close(fd);
    }
    if (working_folder != nullptr && chdir(working_folder) != 0) {
        const int error = errno;
        if (report >= 0) (void)!write(report, &error, sizeof error);
        _exit(127);
    }
    execve(program, argv, envp);
    const int error = errno;
    if (report >= 0) (void)!write(report, &error, sizeof error);
    _exit(127);
}

struct Prepared {
    std::string program;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::vector<char*> argv;
    std::vector<char*> envp;

    void finish()
    {
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
    }
};

Prepared prepare(const ChildLaunch& launch, const std::string& marker)
{
    Prepared prepared;
    prepared.env = child_environment(launch, marker);
    prepared.program = resolve_program(launch.program, prepared.env);
    prepared.args.push_back(launch.program);
    prepared.args.insert(prepared.args.end(), launch.args.begin(), launch.args.end());
    prepared.finish();
    return prepared;
}

// The exec report: 0 when exec succeeded (the pipe closed without a word), else the child's errno.
int read_report(int fd)
{
    int error = 0;
    ssize_t got;
    while ((got = read(fd, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

int exit_code_of(int status)
{
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

bool make_pipe(int fds[2])
{
    return pipe2(fds, O_CLOEXEC) == 0;
}

// Processes whose environment holds the marker; Linux only (elsewhere the process group has to do).
std::vector<pid_t> processes_with_marker(const std::string& marker)
{
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    const pid_t self = getpid();
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == self) continue;
        std::ifstream environment("/proc/" + std::string(entry->d_name) + "/environ", std::ios::binary);
        std::string variable;
        while (std::getline(environment, variable, '\0')) {
            if (variable == marker) {
                found.push_back(static_cast<pid_t>(pid));
                break;
            }
        }
    }
    closedir(proc);
    return found;
}

} // namespace

ChildStart start_child(const ChildLaunch& launch)
{
    ChildStart start;
    const std::string marker = launch.own_tree ? unique_marker() : std::string();
    Prepared prepared = prepare(launch, marker);
    if (prepared.program.empty()) {
        start.error_code = ENOENT;
        return start;
    }

    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    int report[2] = {-1, -1};
    const bool error_pipe = launch.error == ChildStream::Pipe && !launch.error_joins_output;
    const bool ok = (launch.output != ChildStream::Pipe || make_pipe(out_pipe)) && (!error_pipe || make_pipe(err_pipe)) &&
                    make_pipe(report);
    if (!ok) {
        start.error_code = static_cast<uint32_t>(errno);
        for (int* fd : {&out_pipe[0], &out_pipe[1], &err_pipe[0], &err_pipe[1], &report[0], &report[1]}) close_fd(*fd);
        return start;
    }
    ChildFds fds;
    fds.out = launch.output == ChildStream::Pipe ? out_pipe[1] : launch.output == ChildStream::Inherit ? 1 : -1;
    if (launch.error_joins_output)
        fds.err = fds.out;
    else
        fds.err = error_pipe ? err_pipe[1] : launch.error == ChildStream::Inherit ? 2 : -1;

    const char* folder = launch.working_folder.empty() ? nullptr : launch.working_folder.c_str();
    const pid_t pid = fork();
    if (pid == 0)
        exec_child(prepared.program.c_str(), prepared.argv.data(), prepared.envp.data(), fds, folder, launch.own_tree,
                   false, report[1]);
    close_fd(out_pipe[1]);
    close_fd(err_pipe[1]);
    close_fd(report[1]);
    if (pid < 0) {
        start.error_code = static_cast<uint32_t>(errno);
        close_fd(out_pipe[0]);
        close_fd(err_pipe[0]);
        close_fd(report[0]);
        return start;
    }
    if (launch.own_tree) setpgid(pid, pid); // also from here, so the group exists before anyone signals it
    const int exec_error = read_report(report[0]);
    close_fd(report[0]);
    if (exec_error != 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        close_fd(out_pipe[0]);
        close_fd(err_pipe[0]);
        start.error_code = static_cast<uint32_t>(exec_error);
        return start;
    }
    start.process = new ChildProcess{pid, marker, launch.end_tree_on_release, std::nullopt};
    if (out_pipe[0] >= 0) start.output = new ChildPipe{out_pipe[0]};
    if (err_pipe[0] >= 0) start.error = new ChildPipe{err_pipe[0]};
    return start;
}

bool start_detached(const ChildLaunch& launch, uint32_t* error_code, int64_t* pid)
{
    Prepared prepared = prepare(launch, std::string());
    uint32_t error = 0;
    int report[2] = {-1, -1};
    int pid_report[2] = {-1, -1};
    if (prepared.program.empty()) {
        error = ENOENT;
    } else if (!make_pipe(report) || !make_pipe(pid_report)) {
        error = static_cast<uint32_t>(errno);
    } else {
        ChildFds fds;
        fds.out = launch.output == ChildStream::Inherit ? 1 : -1;
        fds.err = launch.error == ChildStream::Inherit ? 2 : -1;
        const char* folder = launch.working_folder.empty() ? nullptr : launch.working_folder.c_str();
        const pid_t middle = fork();
        if (middle == 0) {
            // Double fork: the started program is re-parented at once and is never our zombie.
            close(pid_report[0]);
            const pid_t grandchild = fork();
            if (grandchild == 0) {
                close(pid_report[1]);
                exec_child(prepared.program.c_str(), prepared.argv.data(), prepared.envp.data(), fds, folder, false,
                           true, report[1]);
            }
            const int64_t started = grandchild;
            (void)!write(pid_report[1], &started, sizeof started);
            _exit(grandchild < 0 ? 1 : 0);
        }
        close_fd(report[1]);
        close_fd(pid_report[1]);
        int status = 0;
        if (middle < 0) {
            error = static_cast<uint32_t>(errno);
        } else {
            int64_t started = 0;
            ssize_t got;
            while ((got = read(pid_report[0], &started, sizeof started)) < 0 && errno == EINTR) {
            }
            while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
            }
            error = static_cast<uint32_t>(read_report(report[0]));
            if (error == 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) error = ECHILD;
            if (error == 0 && pid != nullptr && got == static_cast<ssize_t>(sizeof started)) *pid = started;
        }
    }
    for (int* fd : {&report[0], &report[1], &pid_report[0], &pid_report[1]}) close_fd(*fd);
    if (error_code != nullptr) *error_code = error;
    return error == 0;
}

int64_t child_pid(const ChildProcess* child)
{
    return child != nullptr ? child->pid : 0;
}

std::optional<int> wait_child(ChildProcess* child, int timeout_ms)
{
    if (child == nullptr) return std::nullopt;
    if (child->exit_code) return child->exit_code;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int status = 0;
        const pid_t got = waitpid(child->pid, &status, timeout_ms < 0 ? 0 : WNOHANG);
        if (got == child->pid) {
            child->exit_code = exit_code_of(status);
            return child->exit_code;
        }
        if (got < 0 && errno != EINTR) return std::nullopt; // not our child (any more)
        if (timeout_ms >= 0 && std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        if (timeout_ms >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void kill_child_tree(ChildProcess* child)
{
    if (child == nullptr) return;
    if (child->exit_code) {
        // Its id may be reused by now: only the group and the marker can still name what is left.
    } else {
        kill(child->pid, SIGKILL);
    }
    if (child->tree_marker.empty()) return;
    kill(-child->pid, SIGKILL);
    // Whatever left the group (setsid) still carries the marker; new processes may appear while we kill, so repeat
    // until a round finds none.
    for (int round = 0; round < kill_rounds; ++round) {
        const std::vector<pid_t> left = processes_with_marker(child->tree_marker);
        bool any_alive = false;
        for (const pid_t pid : left) {
            if (process_is_zombie(static_cast<int32_t>(pid))) continue; // a zombie is already dead
            any_alive = true;
            kill(pid, SIGKILL);
        }
        if (!any_alive) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void release_child(ChildProcess* child)
{
    if (child == nullptr) return;
    // Like closing a job object: whatever of its tree still runs ends with it.
    const bool end_tree = child->end_tree_on_release && !child->tree_marker.empty();
    if (end_tree) kill_child_tree(child);
    if (!child->exit_code) wait_child(child, end_tree ? 1000 : 0); // reap it, never leave a zombie
    delete child;
}

std::ptrdiff_t read_child_pipe(ChildPipe* pipe, char* buffer, std::size_t size, int timeout_ms)
{
    if (pipe == nullptr || pipe->fd < 0) return -1;
    if (timeout_ms >= 0) {
        pollfd waiting{pipe->fd, POLLIN, 0};
        int ready;
        while ((ready = poll(&waiting, 1, timeout_ms)) < 0 && errno == EINTR) {
        }
        if (ready < 0) return -1;
        if (ready == 0) return 0;
    }
    for (;;) {
        const ssize_t got = read(pipe->fd, buffer, size);
        if (got > 0) return got;
        if (got == 0) return -1;
        if (errno != EINTR) return -1;
    }
}

void close_child_pipe(ChildPipe* pipe)
{
    if (pipe == nullptr) return;
    if (pipe->fd >= 0) close(pipe->fd);
    delete pipe;
}
