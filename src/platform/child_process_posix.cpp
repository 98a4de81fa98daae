#include "platform/child_process.hpp"
#include "platform/process.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

// A child with a tree of its own runs under a keeper: a small process forked from ours (no exec) that is a child
// subreaper, so every descendant of the child stays below it, even one that left the group and the session with an
// empty environment. The keeper reports the child's pid and exit code through `status`, ends the whole tree when
// asked through `lifeline`, and, when the launch says so, also when that socket closes because we ended in any way.
struct ChildProcess {
    pid_t pid = -1;
    bool end_tree_on_release = false;
    std::optional<int> exit_code;
    int status = -1;   // the keeper's reports; the end of the pipe means the keeper and its whole tree are gone
    int lifeline = -1; // ours alone: a byte asks the keeper to end the tree
};

struct ChildPipe {
    int fd = -1;
};

namespace {

constexpr int tree_end_wait_ms = 2000; // a tree that takes longer to die is left to the keeper
constexpr int keeper_poll_ms = 50;
constexpr int kill_rounds = 200;
constexpr char end_tree_request = 'k';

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

std::vector<std::string> child_environment(const ChildLaunch& launch)
{
    std::vector<std::string> env;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) env.emplace_back(*entry);
    const auto remove = [&](const std::string& name) {
        std::erase_if(env, [&](const std::string& e) { return e.size() > name.size() && e[name.size()] == '=' &&
                                                              e.compare(0, name.size(), name) == 0; });
    };
    for (const auto& [name, value] : launch.environment) {
        remove(name);
        if (value) env.push_back(name + "=" + *value);
    }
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
        if (folder.empty()) folder.push_back('.'); // assigning "." trips a false -Wrestrict of gcc 12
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

Prepared prepare(const ChildLaunch& launch)
{
    Prepared prepared;
    prepared.env = child_environment(launch);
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

// Reads exactly size bytes, waiting up to timeout_ms in all (negative: without limit). 1: read; 0: time is up;
// -1: the pipe ended first.
int read_exactly(int fd, void* data, std::size_t size, int timeout_ms)
{
    char* bytes = static_cast<char*>(data);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (size > 0) {
        int wait = -1;
        if (timeout_ms >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            wait = static_cast<int>(std::max<int64_t>(0, left.count()));
        }
        pollfd waiting{fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return -1;
        if (ready == 0) return 0;
        const ssize_t got = read(fd, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return -1;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return 1;
}

// The keeper: only async-signal-safe calls, since it is a fork of a process with threads and never execs.
namespace keeper {

constexpr int report_fd = 3;   // the exec report, handed to the child
constexpr int status_fd = 4;   // our reports to the parent
constexpr int lifeline_fd = 5; // the parent's requests; its end means the parent is gone

// "/proc/<pid>/stat" into path.
void stat_path(pid_t pid, char (&path)[32])
{
    char digits[16];
    int count = 0;
    for (unsigned value = static_cast<unsigned>(pid); count == 0 || value != 0; value /= 10)
        digits[count++] = static_cast<char>('0' + value % 10);
    const char prefix[] = "/proc/";
    int at = 0;
    for (const char* c = prefix; *c != '\0'; ++c) path[at++] = *c;
    while (count > 0) path[at++] = digits[--count];
    for (const char* c = "/stat"; *c != '\0'; ++c) path[at++] = *c;
    path[at] = '\0';
}

// The parent and state of a process from its stat line; false when it is gone.
bool parent_and_state(pid_t pid, pid_t& parent, char& state)
{
    char path[32];
    stat_path(pid, path);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[512];
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0) return false;
    int name_end = -1; // the name may hold spaces and parentheses: the last ')' ends it
    for (int i = 0; i < got; ++i)
        if (text[i] == ')') name_end = i;
    if (name_end < 0 || name_end + 4 >= got) return false;
    state = text[name_end + 2];
    long value = 0;
    for (int i = name_end + 4; i < got && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    parent = static_cast<pid_t>(value);
    return true;
}

bool descends_from(pid_t pid, pid_t ancestor, char& state)
{
    pid_t parent = 0;
    if (!parent_and_state(pid, parent, state)) return false;
    for (int depth = 0; depth < 256; ++depth) {
        if (parent == ancestor) return true;
        if (parent <= 1) return false;
        char ignored = 0;
        if (!parent_and_state(parent, parent, ignored)) return false;
    }
    return false;
}

struct DirEntry64 {
    uint64_t inode;
    int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

// Signals every live process below us; true when there was one.
bool kill_descendants()
{
    const pid_t self = getpid();
    const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return false;
    bool any = false;
    alignas(8) char buffer[8192];
    for (long got; (got = syscall(SYS_getdents64, proc, buffer, sizeof buffer)) > 0;) {
        for (long at = 0; at < got;) {
            const DirEntry64* entry = reinterpret_cast<const DirEntry64*>(buffer + at);
            at += entry->length;
            long pid = 0;
            const char* c = entry->name;
            for (; *c >= '0' && *c <= '9'; ++c) pid = pid * 10 + (*c - '0');
            if (*c != '\0' || pid <= 1 || pid == self) continue;
            char state = 0;
            if (!descends_from(static_cast<pid_t>(pid), self, state) || state == 'Z') continue; // zombies are dead
            kill(static_cast<pid_t>(pid), SIGKILL);
            any = true;
        }
    }
    close(proc);
    return any;
}

// Collects every ended child; the one we started is reported once. True while any child is left.
bool reap(pid_t child, bool& reported)
{
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(-1, &status, WNOHANG);
        if (ended == 0) return true;
        if (ended < 0) return errno != ECHILD;
        if (ended != child || reported) continue;
        const int32_t code = exit_code_of(status);
        (void)!write(status_fd, &code, sizeof code);
        reported = true;
    }
}

void pause_briefly(long ms)
{
    const timespec pause{0, ms * 1000000L};
    nanosleep(&pause, nullptr);
}

[[noreturn]] void end_tree(pid_t child, bool& reported)
{
    kill(-child, SIGKILL); // the group at once; the rounds find whatever left it
    for (int round = 0; round < kill_rounds && kill_descendants(); ++round) {
        reap(child, reported);
        pause_briefly(1);
    }
    for (int round = 0; round < kill_rounds && reap(child, reported); ++round) pause_briefly(1);
    _exit(0);
}

volatile sig_atomic_t end_requested = 0;

void on_end_signal(int)
{
    end_requested = 1;
}

// A signal meant to end us (the user's kill, a hang-up) ends the tree first, so nothing of it escapes to init. Our
// parent's handlers run code that has no place in a fork; a broken pipe to a parent that has gone must not end us.
void take_signals()
{
    struct sigaction end_action {};
    end_action.sa_handler = on_end_signal; // no SA_RESTART: a waiting poll returns
    sigemptyset(&end_action.sa_mask);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigset_t ours;
    sigemptyset(&ours);
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        sigaction(signal_number, &end_action, nullptr);
        sigaddset(&ours, signal_number);
    }
    sigaction(SIGPIPE, &ignore, nullptr);
    sigprocmask(SIG_UNBLOCK, &ours, nullptr);
}

// The child starts with the dispositions and mask a program expects.
void give_back_signals()
{
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) sigaction(signal_number, &plain, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Gives the child's streams to 0, 1, 2 (so that it inherits them) and the keeper's own pipes to 3, 4, 5; closes every
// other descriptor. All are first copied above the ones being filled, so that no move overwrites another.
bool arrange_descriptors(const ChildFds& fds, int report, int status, int lifeline)
{
    const int null_fd = open("/dev/null", O_RDWR);
    const int wanted[] = {fds.in >= 0 ? fds.in : null_fd, fds.out >= 0 ? fds.out : null_fd,
                          fds.err >= 0 ? fds.err : null_fd, report, status, lifeline};
    int copies[6];
    for (int i = 0; i < 6; ++i)
        if (wanted[i] < 0 || (copies[i] = fcntl(wanted[i], F_DUPFD, 16)) < 0) return false;
    for (int i = 0; i < 6; ++i)
        if (dup2(copies[i], i) < 0) return false;
    if (syscall(SYS_close_range, 6u, ~0u, 0u) != 0)
        for (int fd = 6; fd < 4096; ++fd) close(fd);
    return fcntl(report_fd, F_SETFD, FD_CLOEXEC) == 0; // the report ends with the child's exec
}

[[noreturn]] void run(const Prepared& prepared, const ChildFds& fds, const char* folder, int report, int status,
                      int lifeline, bool end_when_parent_ends)
{
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    prctl(PR_SET_NAME, "cft-tree-keeper"); // what ps shows; not our own name, which a kill by name would match
    take_signals();
    if (!arrange_descriptors(fds, report, status, lifeline)) {
        const int error = errno;
        (void)!write(report, &error, sizeof error);
        _exit(126);
    }

    const pid_t child = fork();
    if (child == 0) {
        give_back_signals();
        close(status_fd);
        close(lifeline_fd);
        exec_child(prepared.program.c_str(), const_cast<char* const*>(prepared.argv.data()),
                   const_cast<char* const*>(prepared.envp.data()), ChildFds{0, 1, 2}, folder, true, false,
                   report_fd);
    }
    if (child < 0) {
        const int error = errno;
        (void)!write(report_fd, &error, sizeof error);
        _exit(126);
    }
    setpgid(child, child); // also from here, so the group exists before anyone signals it
    close(report_fd);
    // We must not hold the child's output open: its reader waits for every writer to go.
    const int quiet = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) dup2(quiet, fd);
    if (quiet > 2) close(quiet);
    const int64_t pid = child;
    (void)!write(status_fd, &pid, sizeof pid);

    bool reported = false;
    bool listening = true;
    for (;;) {
        if (end_requested) end_tree(child, reported);
        if (listening) {
            pollfd request{lifeline_fd, POLLIN, 0};
            if (poll(&request, 1, keeper_poll_ms) > 0) {
                char byte = 0;
                const ssize_t got = read(lifeline_fd, &byte, 1);
                const bool parent_gone = got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN);
                if (got > 0 || (parent_gone && end_when_parent_ends)) end_tree(child, reported);
                if (parent_gone) listening = false; // released: the tree runs on, and we stay to reap it
            }
        } else {
            pause_briefly(keeper_poll_ms);
        }
        if (!reap(child, reported) && reported) _exit(0); // the tree is empty
    }
}

} // namespace keeper

// Starts launch under a keeper (see ChildProcess). The keeper is a grandchild: its parent ends at once, so it is
// never our zombie, and whatever we start later (a game, an opener) is never below it.
ChildStart start_tree(const ChildLaunch& launch, Prepared& prepared, const ChildFds& fds, int report[2],
                      int out_read, int err_read)
{
    ChildStart start;
    int status[2] = {-1, -1};
    int lifeline[2] = {-1, -1};
    if (!make_pipe(status) || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, lifeline) != 0) {
        start.error_code = static_cast<uint32_t>(errno);
        for (int* fd : {&status[0], &status[1], &lifeline[0], &lifeline[1]}) close_fd(*fd);
        return start;
    }
    const char* folder = launch.working_folder.empty() ? nullptr : launch.working_folder.c_str();
    const pid_t middle = fork();
    if (middle == 0) {
        const pid_t keeper_pid = fork();
        if (keeper_pid == 0)
            keeper::run(prepared, fds, folder, report[1], status[1], lifeline[1], launch.end_tree_on_release);
        if (keeper_pid < 0) {
            const int error = errno;
            (void)!write(report[1], &error, sizeof error);
        }
        _exit(0);
    }
    const int fork_error = errno;
    close_fd(report[1]);
    close_fd(status[1]);
    close_fd(lifeline[1]);
    if (middle < 0) {
        start.error_code = static_cast<uint32_t>(fork_error);
    } else {
        int ignored = 0;
        while (waitpid(middle, &ignored, 0) < 0 && errno == EINTR) {
        }
        start.error_code = static_cast<uint32_t>(read_report(report[0]));
    }
    close_fd(report[0]);
    int64_t pid = 0;
    if (start.error_code == 0 && read_exactly(status[0], &pid, sizeof pid, -1) != 1) start.error_code = ECHILD;
    if (start.error_code != 0) {
        close_fd(status[0]);
        close_fd(lifeline[0]);
        if (out_read >= 0) close(out_read);
        if (err_read >= 0) close(err_read);
        return start;
    }
    start.process = new ChildProcess{static_cast<pid_t>(pid), launch.end_tree_on_release, std::nullopt, status[0],
                                     lifeline[0]};
    if (out_read >= 0) start.output = new ChildPipe{out_read};
    if (err_read >= 0) start.error = new ChildPipe{err_read};
    return start;
}

} // namespace

ChildStart start_child(const ChildLaunch& launch)
{
    ChildStart start;
    Prepared prepared = prepare(launch);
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

    if (launch.own_tree) {
        start = start_tree(launch, prepared, fds, report, out_pipe[0], err_pipe[0]);
        close_fd(out_pipe[1]);
        close_fd(err_pipe[1]);
        return start;
    }
    const char* folder = launch.working_folder.empty() ? nullptr : launch.working_folder.c_str();
    const pid_t pid = fork();
    if (pid == 0)
        exec_child(prepared.program.c_str(), prepared.argv.data(), prepared.envp.data(), fds, folder, false, false,
                   report[1]);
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
    start.process = new ChildProcess{pid, false, std::nullopt};
    if (out_pipe[0] >= 0) start.output = new ChildPipe{out_pipe[0]};
    if (err_pipe[0] >= 0) start.error = new ChildPipe{err_pipe[0]};
    return start;
}

bool start_detached(const ChildLaunch& launch, uint32_t* error_code, int64_t* pid)
{
    Prepared prepared = prepare(launch);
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

namespace {

// The exit code the keeper reports, waiting up to timeout_ms for it.
std::optional<int> keeper_report(ChildProcess* child, int timeout_ms)
{
    int32_t code = 0;
    const int got = read_exactly(child->status, &code, sizeof code, timeout_ms);
    if (got == 1) child->exit_code = code;
    if (got < 0) child->exit_code = 128 + SIGKILL; // the keeper itself was killed: nobody follows the child any more
    return child->exit_code;
}

// Waits up to timeout_ms for the keeper to end, which it does once nothing of its tree is left.
void wait_keeper_gone(ChildProcess* child, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    const auto left = [&] {
        return static_cast<int>(std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                   .count()));
    };
    if (!child->exit_code && !keeper_report(child, left())) return;
    char byte = 0;
    read_exactly(child->status, &byte, 1, left()); // nothing more is written: this waits for the end
}

} // namespace

std::optional<int> wait_child(ChildProcess* child, int timeout_ms)
{
    if (child == nullptr) return std::nullopt;
    if (child->exit_code) return child->exit_code;
    if (child->status >= 0) return keeper_report(child, timeout_ms);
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
    if (child->status < 0) {
        if (!child->exit_code) kill(child->pid, SIGKILL); // once it has ended, its id may name another process
        return;
    }
    // The keeper finds every descendant, also those that left the group and the session; it ends once all are gone.
    (void)!send(child->lifeline, &end_tree_request, 1, MSG_NOSIGNAL);
    wait_keeper_gone(child, tree_end_wait_ms);
}

void release_child(ChildProcess* child)
{
    if (child == nullptr) return;
    if (child->status >= 0) {
        // Like closing a job object: with end_tree_on_release whatever of the tree still runs ends with it; otherwise
        // the keeper stays with the tree until it is empty (it is not our child: no zombie is left either way).
        if (child->end_tree_on_release) kill_child_tree(child);
        close_fd(child->lifeline);
        close_fd(child->status);
    } else if (!child->exit_code) {
        wait_child(child, 0); // reap it if it has ended, never leave a zombie
    }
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
