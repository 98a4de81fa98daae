#pragma once
// Starting other programs: the one way the program, its tools and its tests do it. A launch is a plain record; a
// started child is an opaque handle with free functions. A child started with its own tree (a job object on
// Windows; on POSIX a keeper process that is a child subreaper) can be ended with everything it started. Nothing here
// waits on a tree's end unless asked to: a window asks for the end and looks again on later turns.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/environment.hpp"

struct TreeLock;

enum class ChildStream : int32_t {
    Inherit, // ours
    Discard, // the null device
    Pipe,    // a pipe whose read end the caller gets
};

enum class ChildWindow : int32_t { Default, MinimizedNoActivate, Hidden };

struct ChildLaunch {
    std::string program;           // UTF-8; without a separator it is searched on PATH (POSIX)
    std::vector<std::string> args; // after the program, each passed as one argument
    // Windows only: the whole command line, for callers that must control its quoting; empty: built from args.
    std::string command_line;
    std::string working_folder; // empty: ours
    EnvironmentChanges environment; // changes to our environment
    ChildStream output = ChildStream::Inherit;
    ChildStream error = ChildStream::Inherit;
    bool error_joins_output = false; // standard error goes into the output pipe
    bool own_tree = false;           // kill_child_tree reaches everything the child starts
    bool end_tree_on_release = false; // with own_tree: release_child ends whatever of the tree still runs, and so
                                      // does our own end, however it comes (POSIX: also when we are killed)
    // With own_tree: a lock the tree holds while any process of it lives (see tree_lock.hpp). start_child takes it
    // over, whether the start succeeds or not; it also tells the tree's processes apart when the keeper is gone.
    TreeLock* tree_lock = nullptr;
    // With own_tree (POSIX): an entry of `environment` ("NAME=value") that every process of the tree carries. Once
    // the keeper is gone, a process of our user that carries it exactly counts as the tree's, even one that dropped
    // every descriptor it was given.
    std::string tree_mark;
    bool new_console = false;        // Windows: a console window of its own
    ChildWindow window = ChildWindow::Default;
};

struct ChildProcess; // the started process (and its job or group)
struct ChildPipe;    // the read end of a child's output

struct ChildStart {
    ChildProcess* process = nullptr; // null when the start failed
    ChildPipe* output = nullptr;     // with output Pipe
    ChildPipe* error = nullptr;      // with error Pipe, unless it joins the output
    uint32_t error_code = 0;         // the system's error number of a failed start (ENOENT / ERROR_FILE_NOT_FOUND: 2)
    bool pipe_failed = false;        // the start failed making its pipes, before any program was looked for
};

// Standard input is always the null device. The caller owns what is returned.
ChildStart start_child(const ChildLaunch& launch);

// Starts a program that outlives this one and is never waited for (a game, an opener, a monitor). Its output is
// discarded unless asked otherwise. True once it runs; pid then holds its process id.
bool start_detached(const ChildLaunch& launch, uint32_t* error_code = nullptr, int64_t* pid = nullptr);

int64_t child_pid(const ChildProcess* child);

// The exit code once the child has ended (a POSIX signal counts as 128 + its number); nullopt while it runs, and
// for good once the child is lost.
std::optional<int> child_exit_code(ChildProcess* child);
// Waits up to timeout_ms (negative: without limit); nullopt at once for a lost child.
std::optional<int> wait_child(ChildProcess* child, int timeout_ms);

// Nothing follows the child any more: its keeper (POSIX) ended without reporting the tree's end (killed from outside),
// or stays silent long after the child ended (stopped).
// Its exit code will never be known; kill_child_tree still ends its tree, from here.
bool child_lost(ChildProcess* child);

// Asks for the end of the child and, with its own tree, of every process it started, also those that left its
// process group, and returns at once. Exit code 1 on Windows (the job's), SIGKILL on POSIX. On POSIX, when the keeper
// is lost or does not act, the processes that hold the tree's lock or output are ended from here.
void kill_child_tree(ChildProcess* child);

// Nothing of the child's tree runs any more, as far as can be told without waiting: the keeper said so, or, once an
// end was asked for or the keeper is lost, the child is gone and nothing holds the tree's lock. Without a tree: the
// child has ended. Never blocks; call it again on later turns.
bool child_tree_ended(ChildProcess* child);
// Waits up to timeout_ms for child_tree_ended (tools and tests).
bool wait_child_tree_end(ChildProcess* child, int timeout_ms);

// Releases the handle without waiting; with end_tree_on_release, whatever of its tree still runs is ended (as a job
// object that kills on close does).
void release_child(ChildProcess* child);

// Reads what the child wrote: the byte count, 0 when nothing came within timeout_ms (negative: wait until data or
// the end), or -1 at the end (every writer closed the pipe) or on failure.
std::ptrdiff_t read_child_pipe(ChildPipe* pipe, char* buffer, std::size_t size, int timeout_ms);
void close_child_pipe(ChildPipe* pipe);
