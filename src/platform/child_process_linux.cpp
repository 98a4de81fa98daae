// Child processes on Linux. In this file, in order:
//   ChildProcess               the record of a started child and its keeper's reports
//   Around a fork              signals blocked and reset, descriptors arranged, the rest closed
//   Preparing a start          the environment, the program looked up on PATH, exec reports
//   namespace keeper           the subreaper forked beside the child: ends the tree, reports its end
//   The tree seen from here    the processes that hold the tree's lock or output, ended by pidfd
//   The public calls           start_child ... close_child_pipe, as child_process.hpp declares them
#include "platform/child_process.hpp"
#include "platform/process.hpp"
#include "platform/proc_scan_linux.hpp"
#include "platform/proc_stat_linux.hpp"
#include "platform/tree_lock.hpp"
#include "platform/tree_lock_posix.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// What tells the tree's processes apart once its keeper is gone, shared with the thread that sweeps /proc for them:
// a sweep reads every process of the machine, which must never hold up the window. The thread keeps it alive for as
// long as it runs, so a handle may be released while a sweep goes on.
struct TreeSweep {
    std::vector<FileId> files;     // its lock and its output: only the processes of the tree hold them
    std::string mark;              // NAME=value, carried in the environment of each process of it
    unsigned long start_ticks = 0; // when the child started: every process of its tree started later
    int child_pidfd = -1;          // our own copy
    std::atomic<bool> running{false};
    std::atomic<uint64_t> rounds_begun{0};
    std::atomic<uint64_t> last_clean_round{0}; // the last round that found nothing of the tree (0: none yet)

    ~TreeSweep()
    {
        if (child_pidfd >= 0) close(child_pidfd);
    }
};

} // namespace

// A child with a tree of its own runs under a keeper: a small process forked from ours (no exec) that is a child
// subreaper, so every descendant of the child stays below it, even one that left the group and the session with an
// empty environment. The keeper reports the child's pid, its exit code and the tree's end through `status`, ends the
// whole tree when asked through `lifeline`, and, when the launch says so, also when that socket closes because we
// ended in any way. Should the keeper itself be killed or stopped, the tree's lock, output and mark tell its
// processes apart, and a sweep on a thread of ours ends them.
struct ChildProcess {
    pid_t pid = -1;
    bool end_tree_on_release = false;
    std::optional<int> exit_code;
    int status = -1;   // the keeper's reports
    int lifeline = -1; // ours alone: a byte asks the keeper to end the tree
    int pidfd = -1;    // the child itself, so that a kill from here never reaches a process that took its id
    bool tree_empty = false; // the keeper said the tree is gone
    bool lost = false;       // the keeper ended without saying so
    bool end_asked = false;
    Clock::time_point end_asked_at{};
    Clock::time_point last_sweep{};
    std::string lock_path;
    std::shared_ptr<TreeSweep> sweep = std::make_shared<TreeSweep>();
    std::optional<uint64_t> gone_after_round; // the sweep rounds begun when the child was first seen gone
    std::optional<Clock::time_point> child_end_seen; // the child has ended, the keeper has not said so yet
    unsigned char reports[8] = {}; // a report read in part
    std::size_t report_size = 0;
};

struct ChildPipe {
    int fd = -1;
};

namespace {

constexpr int keeper_poll_ms = 50;
constexpr long fast_kill_ms = 5000;
constexpr char end_tree_request = 'k';
// The keeper's reports after the pid: the child's exit code, then the tree's end.
constexpr unsigned char report_exit = 'x';
constexpr unsigned char report_tree_empty = 'e';
constexpr std::size_t exit_report_size = 1 + sizeof(int32_t);
// How long the keeper has to act on a request before the tree's processes are ended from here too, and how often.
constexpr auto keeper_grace = std::chrono::milliseconds(1500);
constexpr auto sweep_interval = std::chrono::milliseconds(1000);
constexpr auto confirm_interval = std::chrono::milliseconds(100); // once the child is gone: is anything else left?
// How long the keeper may stay silent about a child that has ended before it counts as lost (stopped, or starved).
constexpr auto keeper_silence_limit = std::chrono::seconds(5);
constexpr const char keeper_title[] = "cft-tree-keeper";
constexpr int start_time_field = 22; // of /proc/<pid>/stat: clock ticks after boot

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

long pidfd_open_of(pid_t pid)
{
    return syscall(SYS_pidfd_open, pid, 0u);
}

bool pidfd_kill(int pidfd)
{
    return syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0u) == 0;
}

// --- Around a fork ---------------------------------------------------------------------------------------------------

// Every signal stays blocked from before a fork until the child has put back the plain dispositions, so that no
// handler of ours ever runs in a child.
sigset_t block_all_signals()
{
    sigset_t all;
    sigset_t old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    return old;
}

void restore_signals(const sigset_t& old)
{
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// In a child, with every signal still blocked: the plain dispositions.
void reset_dispositions()
{
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
        if (signal_number != SIGKILL && signal_number != SIGSTOP) sigaction(signal_number, &plain, nullptr);
}

void unblock_all_signals()
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In a child: the dispositions and mask a program expects.
void reset_signals()
{
    reset_dispositions();
    unblock_all_signals();
}

// A fork from a child of ours, which is a copy of a process with threads: no fork handlers may run there.
pid_t fork_in_child()
{
    return _Fork();
}

struct DirEntry64 {
    uint64_t inode;
    int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

// The number a /proc entry names, or -1.
long number_of(const char* name)
{
    long value = 0;
    const char* c = name;
    for (; *c >= '0' && *c <= '9'; ++c) value = value * 10 + (*c - '0');
    return c != name && *c == '\0' ? value : -1;
}

// Calls visit with the number of every entry of an open folder named by a number (/proc, /proc/self/fd).
// Async-signal-safe.
template <typename Visit>
void each_numbered_entry(int folder, Visit visit)
{
    alignas(8) char buffer[4096];
    for (long got; (got = syscall(SYS_getdents64, folder, buffer, sizeof buffer)) > 0;) {
        for (long at = 0; at < got;) {
            const DirEntry64* entry = reinterpret_cast<const DirEntry64*>(buffer + at);
            at += entry->length;
            if (const long number = number_of(entry->name); number >= 0) visit(number);
        }
    }
}

// Closes every descriptor from first on. Async-signal-safe; without close_range, the open ones are found in
// /proc/self/fd, and without /proc every number up to the limit is closed.
void close_from(int first)
{
    if (syscall(SYS_close_range, static_cast<unsigned>(first), ~0u, 0u) == 0) return;
    const int listing = open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing >= 0) {
        for (bool closed_any = true; closed_any;) { // closing while listing may skip entries: list again
            closed_any = false;
            lseek(listing, 0, SEEK_SET);
            each_numbered_entry(listing, [&](long fd) {
                if (fd < first || fd == listing) return;
                close(static_cast<int>(fd));
                closed_any = true;
            });
        }
        close(listing);
        return;
    }
    rlimit limit{};
    const rlim_t last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? limit.rlim_cur
                            : static_cast<rlim_t>(1) << 20;
    for (rlim_t fd = static_cast<rlim_t>(first); fd < last; ++fd) close(static_cast<int>(fd));
}

// Puts wanted[i] at descriptor i (-1: the null device) and closes every other one; all stay open across exec. Each
// source is first copied above every target, so that a source that is itself a target (pipes at 0-2 in a process
// started with its standard streams closed) is never overwritten before it is used. Async-signal-safe. 0 or the
// error; report_at is where the descriptor wanted[report_index] can be found at any moment, to report a failure on.
int arrange_descriptors(const int* wanted, int count, int report_index, int& report_at)
{
    constexpr int most = 8;
    report_at = wanted[report_index];
    if (count > most) return EINVAL;
    int null_fd = -1;
    int copies[most];
    for (int i = 0; i < count; ++i) {
        int source = wanted[i];
        if (source < 0) {
            if (null_fd < 0 && (null_fd = open("/dev/null", O_RDWR | O_CLOEXEC)) < 0) return errno;
            source = null_fd;
        }
        if ((copies[i] = fcntl(source, F_DUPFD_CLOEXEC, count)) < 0) return errno;
    }
    report_at = copies[report_index];
    for (int i = 0; i < count; ++i)
        if (dup2(copies[i], i) < 0) return errno;
    report_at = report_index;
    close_from(count);
    return 0;
}

void report_error(int fd, int error)
{
    if (fd >= 0) (void)!write(fd, &error, sizeof error);
}

struct Exec {
    const char* program = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    const char* folder = nullptr;
};

// In the child between fork and exec: only async-signal-safe calls. wanted as for arrange_descriptors; the one at
// report_index reports a failure and closes on exec.
[[noreturn]] void exec_child(const Exec& exec, const int* wanted, int count, int report_index, bool own_group,
                             bool new_session)
{
    reset_signals();
    if (new_session) setsid();
    if (own_group) setpgid(0, 0);
    int report = -1;
    if (const int error = arrange_descriptors(wanted, count, report_index, report); error != 0) {
        report_error(report, error);
        _exit(127);
    }
    fcntl(report, F_SETFD, FD_CLOEXEC);
    if (exec.folder != nullptr && chdir(exec.folder) != 0) {
        report_error(report, errno);
        _exit(127);
    }
    execve(exec.program, exec.argv, exec.envp);
    report_error(report, errno);
    _exit(127);
}

std::vector<std::string> child_environment(const ChildLaunch& launch)
{
    std::vector<std::string> env;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) env.emplace_back(*entry);
    return merge_environment(std::move(env), launch.environment, false);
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
constexpr int lock_fd = 6;     // the tree's lock, when there is one: the child inherits it at 3

bool descends_from(pid_t pid, pid_t ancestor, char& state)
{
    pid_t parent = 0;
    if (!proc_stat_parent_and_state(pid, parent, state)) return false;
    for (int depth = 0; depth < 256; ++depth) {
        if (parent == ancestor) return true;
        if (parent <= 1) return false;
        char ignored = 0;
        if (!proc_stat_parent_and_state(parent, parent, ignored)) return false;
    }
    return false;
}


// Kills every live process below us, each through a pidfd taken before its ancestry is read, so that the process
// looked at is the one killed; true when there was one.
bool kill_descendants()
{
    const pid_t self = getpid();
    const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return false;
    bool any = false;
    each_numbered_entry(proc, [&](long pid) {
        if (pid <= 1 || pid == self) return;
        const long pidfd = pidfd_open_of(static_cast<pid_t>(pid));
        if (pidfd < 0 && errno != ENOSYS) return; // gone already
        char state = 0;
        // A zombie may still have live threads (its first thread ended alone): only a kill ends those, and until
        // then it cannot be reaped. Only a live one counts as found.
        if (descends_from(static_cast<pid_t>(pid), self, state)) {
            if (pidfd >= 0)
                pidfd_kill(static_cast<int>(pidfd));
            else
                kill(static_cast<pid_t>(pid), SIGKILL); // a kernel without pidfds
            any = any || state != 'Z';
        }
        if (pidfd >= 0) close(static_cast<int>(pidfd));
    });
    close(proc);
    return any;
}

void send_report(const unsigned char* bytes, std::size_t size)
{
    (void)!write(status_fd, bytes, size); // one write, below PIPE_BUF: never seen in part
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
        unsigned char report[exit_report_size] = {report_exit};
        std::memcpy(report + 1, &code, sizeof code);
        send_report(report, sizeof report);
        reported = true;
    }
}

void pause_briefly(long ms)
{
    const timespec pause{0, ms * 1000000L};
    nanosleep(&pause, nullptr);
}

[[noreturn]] void leave()
{
    send_report(&report_tree_empty, 1);
    _exit(0);
}

long elapsed_ms(const timespec& since)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - since.tv_sec) * 1000L + (now.tv_nsec - since.tv_nsec) / 1000000L;
}

// As the tree's subreaper we are the parent of every orphan below us: the tree is empty only once no child of ours
// is left, live or zombie. A round that finds no live process proves nothing (one that forks and lets its parent
// exit moves on between the listing and the kill), so the rounds go on until then; past fast_kill_ms at a slower
// pace, while the window says that a process may remain.
[[noreturn]] void end_tree(pid_t child, bool& reported)
{
    kill(-child, SIGKILL); // the group at once; the rounds find whatever left it
    timespec started{};
    clock_gettime(CLOCK_MONOTONIC, &started);
    for (;;) {
        kill_descendants();
        if (!reap(child, reported)) leave();
        pause_briefly(elapsed_ms(started) < fast_kill_ms ? 1 : keeper_poll_ms);
    }
}

volatile sig_atomic_t end_requested = 0;

void on_end_signal(int)
{
    end_requested = 1;
}

// A signal meant to end us (the user's kill, a hang-up) ends the tree first, so nothing of it escapes to init. A
// broken pipe to a parent that has gone must not end us. Every signal is still blocked from the fork.
void take_signals()
{
    reset_dispositions();
    struct sigaction end_action {};
    end_action.sa_handler = on_end_signal; // no SA_RESTART: a waiting poll returns
    sigemptyset(&end_action.sa_mask);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(signal_number, &end_action, nullptr);
    sigaction(SIGPIPE, &ignore, nullptr);
    unblock_all_signals();
}

// We are a fork of setup: our command line would be setup's own, and a kill by its path would end us together with
// setup, leaving the tree to init. The arguments' memory is ours to write: it becomes our own name.
void take_own_command_line()
{
    prctl(PR_SET_NAME, keeper_title); // what ps shows by default
    constexpr int arg_start_field = 48;
    constexpr int arg_end_field = 49;
    char* const start = reinterpret_cast<char*>(proc_stat_field(getpid(), arg_start_field));
    char* const end = reinterpret_cast<char*>(proc_stat_field(getpid(), arg_end_field));
    if (start == nullptr || end <= start) return;
    const std::size_t room = static_cast<std::size_t>(end - start);
    std::memset(start, 0, room);
    std::memcpy(start, keeper_title, std::min(room - 1, sizeof keeper_title - 1));
}

[[noreturn]] void run(const Prepared& prepared, const ChildFds& fds, const char* folder, int report, int status,
                      int lifeline, int lock, bool end_when_parent_ends)
{
    take_own_command_line();
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    take_signals();
    const int wanted[] = {fds.in, fds.out, fds.err, report, status, lifeline, lock};
    const int count = lock >= 0 ? 7 : 6;
    int report_at = -1;
    if (const int error = arrange_descriptors(wanted, count, report_fd, report_at); error != 0) {
        report_error(report_at, error);
        _exit(126);
    }
    fcntl(report_fd, F_SETFD, FD_CLOEXEC);

    const pid_t child = fork_in_child();
    if (child == 0) {
        // The child: its streams at 0-2, the lock (which it and all it starts inherit) at 3, the report after it.
        const int with_lock[] = {0, 1, 2, lock_fd, report_fd};
        const int without_lock[] = {0, 1, 2, report_fd};
        const Exec exec{prepared.program.c_str(), const_cast<char* const*>(prepared.argv.data()),
                        const_cast<char* const*>(prepared.envp.data()), folder};
        if (lock >= 0)
            exec_child(exec, with_lock, 5, 4, true, false);
        else
            exec_child(exec, without_lock, 4, 3, true, false);
    }
    if (child < 0) {
        report_error(report_fd, errno);
        _exit(126);
    }
    setpgid(child, child); // also from here, so the group exists before anyone signals it
    close(report_fd);
    if (lock >= 0) close(lock_fd); // the lock tells whether the tree lives, not whether we do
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
        if (!reap(child, reported) && reported) leave(); // the tree is empty
    }
}

} // namespace keeper

FileId file_id_of(int fd)
{
    struct stat info {};
    if (fstat(fd, &info) != 0) return {};
    return {info.st_dev, info.st_ino};
}

// Starts launch under a keeper (see ChildProcess). The keeper is a grandchild: its parent ends at once, so it is
// never our zombie, and whatever we start later (a game, an opener) is never below it.
ChildStart start_tree(const ChildLaunch& launch, Prepared& prepared, const ChildFds& fds, int report[2],
                      int out_read, int err_read, int lock)
{
    ChildStart start;
    int status[2] = {-1, -1};
    int lifeline[2] = {-1, -1};
    if (!make_pipe(status) || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, lifeline) != 0) {
        start.error_code = static_cast<uint32_t>(errno);
        start.pipe_failed = true;
        for (int* fd : {&status[0], &status[1], &lifeline[0], &lifeline[1]}) close_fd(*fd);
        return start;
    }
    const char* folder = launch.working_folder.empty() ? nullptr : launch.working_folder.c_str();
    const sigset_t old_mask = block_all_signals();
    const pid_t middle = fork();
    if (middle == 0) {
        const pid_t keeper_pid = fork_in_child();
        if (keeper_pid == 0)
            keeper::run(prepared, fds, folder, report[1], status[1], lifeline[1], lock, launch.end_tree_on_release);
        if (keeper_pid < 0) report_error(report[1], errno);
        _exit(0);
    }
    const int fork_error = errno;
    restore_signals(old_mask);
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
    auto* child = new ChildProcess;
    child->pid = static_cast<pid_t>(pid);
    child->end_tree_on_release = launch.end_tree_on_release;
    child->status = status[0];
    child->lifeline = lifeline[0];
    // The keeper has not reaped the child before it reported: it is reaped only after this pid was sent, and a
    // process that has exited but is not reaped keeps its id.
    child->pidfd = static_cast<int>(pidfd_open_of(child->pid));
    TreeSweep& sweep = *child->sweep;
    sweep.start_ticks = proc_stat_field(child->pid, start_time_field);
    if (child->pidfd >= 0) sweep.child_pidfd = fcntl(child->pidfd, F_DUPFD_CLOEXEC, 0);
    if (lock >= 0) sweep.files.push_back(file_id_of(lock));
    if (out_read >= 0) sweep.files.push_back(file_id_of(out_read));
    if (err_read >= 0) sweep.files.push_back(file_id_of(err_read));
    if (!launch.tree_mark.empty() && launch.tree_mark.find('=') != std::string::npos) sweep.mark = launch.tree_mark;
    start.process = child;
    if (out_read >= 0) start.output = new ChildPipe{out_read};
    if (err_read >= 0) start.error = new ChildPipe{err_read};
    return start;
}

bool pidfd_ended(int pidfd)
{
    pollfd waiting{pidfd, POLLIN, 0};
    return poll(&waiting, 1, 0) > 0;
}

// One round over /proc: ends the child and every process of our user, started after it, that holds the tree's lock
// or output or carries its mark. Each is taken by a pidfd before it is looked at, so the process looked at is the one
// killed. The number of processes found.
int sweep_round(const TreeSweep& sweep)
{
    int found = 0;
    if (sweep.child_pidfd >= 0 && !pidfd_ended(sweep.child_pidfd)) {
        pidfd_kill(sweep.child_pidfd);
        ++found;
    }
    if (sweep.files.empty() && sweep.mark.empty()) return found;
    for (const pid_t pid : own_processes()) {
        const long pidfd = pidfd_open_of(pid);
        if (pidfd < 0 && errno != ENOSYS) continue;
        // A process older than the child is none of its tree.
        const bool candidate =
            proc_stat_field(pid, start_time_field) >= sweep.start_ticks && proc_stat_state(pid) != 'Z';
        if (candidate && (process_holds_any(pid, sweep.files) || process_carries(pid, sweep.mark))) {
            if (pidfd >= 0)
                pidfd_kill(static_cast<int>(pidfd));
            else
                kill(pid, SIGKILL);
            ++found;
        }
        if (pidfd >= 0) close(static_cast<int>(pidfd));
    }
    return found;
}

// Sweeps on a thread of its own until a round finds nothing (or the rounds run out: the next sweep goes on).
void sweep_on_thread(std::shared_ptr<TreeSweep> sweep)
{
    constexpr int rounds = 50;
    for (int round = 0; round < rounds; ++round) {
        const uint64_t number = ++sweep->rounds_begun;
        if (sweep_round(*sweep) == 0) {
            sweep->last_clean_round = number;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // the killed become zombies meanwhile
    }
    sweep->running = false;
}

// Ends from here what the keeper should have ended (see sweep_round), on a thread, unless a sweep already runs.
void sweep_tree(ChildProcess* child)
{
    child->last_sweep = Clock::now();
    if (child->sweep->running.exchange(true)) return;
    try {
        std::thread(sweep_on_thread, child->sweep).detach();
    } catch (const std::system_error&) { // no thread to be had: try again on a later turn
        child->sweep->running = false;
    }
}

// Takes in what the keeper reported, waiting up to timeout_ms for something (negative: without limit). False when
// nothing came in that time.
bool take_keeper_reports(ChildProcess* child, int timeout_ms)
{
    if (child->status < 0 || child->tree_empty || child->lost) return false;
    pollfd waiting{child->status, POLLIN, 0};
    int ready;
    while ((ready = poll(&waiting, 1, timeout_ms)) < 0 && errno == EINTR) {
    }
    if (ready <= 0) return false;
    const ssize_t got = read(child->status, child->reports + child->report_size,
                             sizeof child->reports - child->report_size);
    if (got < 0) return errno == EINTR || errno == EAGAIN;
    if (got == 0) { // the keeper has ended: with its last word, or killed
        child->lost = !child->tree_empty;
        return true;
    }
    child->report_size += static_cast<std::size_t>(got);
    for (;;) {
        if (child->report_size >= 1 && child->reports[0] == report_tree_empty) {
            child->tree_empty = true;
            child->report_size = 0;
            break;
        }
        if (child->report_size < exit_report_size || child->reports[0] != report_exit) break;
        int32_t code = 0;
        std::memcpy(&code, child->reports + 1, sizeof code);
        child->exit_code = code;
        child->report_size -= exit_report_size;
        std::memmove(child->reports, child->reports + exit_report_size, child->report_size);
    }
    return true;
}

} // namespace

ChildStart start_child(const ChildLaunch& launch)
{
    ChildStart start;
    // The lock is ours to hand on or to drop, whatever happens here.
    const int lock = launch.tree_lock != nullptr && launch.own_tree ? launch.tree_lock->fd : -1;
    const auto drop_lock = [&] { release_tree_lock(launch.tree_lock); };
    Prepared prepared = prepare(launch);
    if (prepared.program.empty()) {
        start.error_code = ENOENT;
        drop_lock();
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
        start.pipe_failed = true;
        for (int* fd : {&out_pipe[0], &out_pipe[1], &err_pipe[0], &err_pipe[1], &report[0], &report[1]}) close_fd(*fd);
        drop_lock();
        return start;
    }
    ChildFds fds;
    fds.out = launch.output == ChildStream::Pipe ? out_pipe[1] : launch.output == ChildStream::Inherit ? 1 : -1;
    if (launch.error_joins_output)
        fds.err = fds.out;
    else
        fds.err = error_pipe ? err_pipe[1] : launch.error == ChildStream::Inherit ? 2 : -1;

    if (launch.own_tree) {
        start = start_tree(launch, prepared, fds, report, out_pipe[0], err_pipe[0], lock);
        close_fd(out_pipe[1]);
        close_fd(err_pipe[1]);
        if (start.process != nullptr && lock >= 0) start.process->lock_path = launch.tree_lock->path;
        drop_lock(); // the tree holds it now
        return start;
    }
    drop_lock();
    const char* folder = launch.working_folder.empty() ? nullptr : launch.working_folder.c_str();
    const int wanted[] = {-1, fds.out, fds.err, report[1]};
    const sigset_t old_mask = block_all_signals();
    const pid_t pid = fork();
    if (pid == 0)
        exec_child({prepared.program.c_str(), prepared.argv.data(), prepared.envp.data(), folder}, wanted, 4, 3,
                   false, false);
    const int fork_error = errno;
    restore_signals(old_mask);
    close_fd(out_pipe[1]);
    close_fd(err_pipe[1]);
    close_fd(report[1]);
    if (pid < 0) {
        start.error_code = static_cast<uint32_t>(fork_error);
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
    start.process = new ChildProcess;
    start.process->pid = pid;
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
        const int wanted[] = {-1, launch.output == ChildStream::Inherit ? 1 : -1,
                              launch.error == ChildStream::Inherit ? 2 : -1, report[1]};
        const char* folder = launch.working_folder.empty() ? nullptr : launch.working_folder.c_str();
        const sigset_t old_mask = block_all_signals();
        const pid_t middle = fork();
        if (middle == 0) {
            // Double fork: the started program is re-parented at once and is never our zombie.
            const pid_t grandchild = fork_in_child();
            if (grandchild == 0)
                exec_child({prepared.program.c_str(), prepared.argv.data(), prepared.envp.data(), folder}, wanted, 4,
                           3, false, true);
            const int64_t started = grandchild;
            (void)!write(pid_report[1], &started, sizeof started);
            _exit(grandchild < 0 ? 1 : 0);
        }
        const int fork_error = errno;
        restore_signals(old_mask);
        close_fd(report[1]);
        close_fd(pid_report[1]);
        int status = 0;
        if (middle < 0) {
            error = static_cast<uint32_t>(fork_error);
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
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    const auto left = [&] {
        if (timeout_ms < 0) return -1;
        return static_cast<int>(std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    };
    if (child->status >= 0) {
        while (!child->exit_code && !child->lost && !child->tree_empty) {
            const bool came = take_keeper_reports(child, left());
            if (!came && left() == 0) break;
        }
        return child->exit_code;
    }
    for (;;) {
        int status = 0;
        const pid_t got = waitpid(child->pid, &status, timeout_ms < 0 ? 0 : WNOHANG);
        if (got == child->pid) {
            child->exit_code = exit_code_of(status);
            return child->exit_code;
        }
        if (got < 0 && errno != EINTR) return std::nullopt; // not our child (any more)
        if (timeout_ms >= 0 && Clock::now() >= deadline) return std::nullopt;
        if (timeout_ms >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool child_lost(ChildProcess* child)
{
    if (child == nullptr || child->status < 0) return false;
    while (take_keeper_reports(child, 0)) {
    }
    if (child->lost || child->exit_code || child->pidfd < 0 || !pidfd_ended(child->pidfd)) return child->lost;
    const auto now = Clock::now();
    if (!child->child_end_seen) child->child_end_seen = now;
    child->lost = now - *child->child_end_seen >= keeper_silence_limit;
    return child->lost;
}

void kill_child_tree(ChildProcess* child)
{
    if (child == nullptr) return;
    if (child->status < 0) {
        if (!child_exit_code(child)) kill(child->pid, SIGKILL); // once it has ended, its id may name another process
        return;
    }
    if (!child->end_asked) {
        child->end_asked = true;
        child->end_asked_at = Clock::now();
    }
    // The keeper finds every descendant, also those that left the group and the session; it ends once all are gone.
    (void)!send(child->lifeline, &end_tree_request, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (child_lost(child)) sweep_tree(child);
}

bool child_tree_ended(ChildProcess* child)
{
    if (child == nullptr) return true;
    if (child->status < 0) return child_exit_code(child).has_value();
    while (take_keeper_reports(child, 0)) {
    }
    if (child->tree_empty) return true;
    // While the keeper may still act, its word decides: only it knows the processes that dropped the lock.
    const auto now = Clock::now();
    if (!child->lost && !(child->end_asked && now - child->end_asked_at >= keeper_grace)) return false;
    // A keeper that is gone, or does not act (stopped, starved), leaves the end to us.
    const bool child_gone = child->pidfd >= 0 ? pidfd_ended(child->pidfd) : child->exit_code.has_value() || child->lost;
    const TreeSweep& sweep = *child->sweep;
    if (child_gone && !child->gone_after_round) child->gone_after_round = sweep.rounds_begun.load();
    // Only a sweep that began once the child was gone and found nothing tells that no process of the tree is left.
    const bool nothing_found = (sweep.files.empty() && sweep.mark.empty()) ||
                               (child->gone_after_round && sweep.last_clean_round > *child->gone_after_round);
    if (child_gone && nothing_found && (child->lock_path.empty() || !tree_lock_held(child->lock_path))) return true;
    const auto interval = child_gone ? confirm_interval : sweep_interval;
    if (!sweep.running && now - child->last_sweep >= interval) sweep_tree(child);
    return false;
}

void release_child(ChildProcess* child)
{
    if (child == nullptr) return;
    if (child->status >= 0) {
        // Like closing a job object: with end_tree_on_release whatever of the tree still runs ends with it; otherwise
        // the keeper stays with the tree until it is empty (it is not our child: no zombie is left either way).
        // We may not be there to look again: what holds the tree's lock or output or carries its mark is swept for
        // from here at once too (on a thread that outlives the handle), in case the keeper cannot act.
        if (child->end_tree_on_release && !child->tree_empty) {
            kill_child_tree(child);
            sweep_tree(child);
        }
        close_fd(child->lifeline);
        close_fd(child->status);
        close_fd(child->pidfd);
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
