#pragma once
// "Check the files" as it runs: the chosen packages hashed on threads of their own, as many at once as there are cores
// (one package per thread), while the window keeps drawing its progress; stoppable at once. Every check reads every
// package: a file can change under an unchanged size and time (bad sectors, bit rot), so earlier results only stand in
// until the user asks. A stop never waits on the window's thread: the workers' end shows on a later turn.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "setup/background/check_record.hpp"
#include "setup/background/worker_thread.hpp"
#include "setup/game_files/content_hashes.hpp"

// What a check's workers use, shared with them: a worker left reading at exit never reaches into a freed record.
struct CheckWork {
    std::vector<std::string> packages;
    std::vector<ContentCheckResult> results; // one slot per package, each written by the worker that took it
    std::vector<FileStamp> stamps;           // likewise: of each package as its read began
    std::vector<char> unchanged;             // likewise: its stamp was the same when the read ended
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> bytes_done{0};
    std::atomic<uint64_t> bytes_total{0};  // complete once every package is sized
    std::atomic<std::size_t> next_sized{0}; // the next package to size
    std::atomic<std::size_t> sized{0};      // packages sized
    std::atomic<std::size_t> next{0};       // the next package to take
    std::atomic<std::size_t> finished{0};   // packages done
    std::function<void()> before_read;      // for the tests: called on a worker before each read
    std::function<void()> before_size;      // likewise before each package's size and stamp are read
};

// A check asked for while another was stopping: it starts once that one has ended.
struct QueuedCheck {
    std::vector<std::string> packages;
    unsigned threads = 0;
    double asked_at = 0.0;
};

struct FilesCheck {
    std::vector<std::string> packages; // of the running check; fixed while it runs
    std::shared_ptr<CheckWork> work;   // null before the first check
    std::vector<WorkerThread> workers;
    bool stopping = false; // asked to stop: its workers' end is seen on a later turn
    std::optional<QueuedCheck> queued;
    double started_at = 0.0; // on the caller's clock, for bytes per second
    std::function<void()> before_read; // for the tests: given to the next check's work
    std::function<void()> before_size; // likewise

    FilesCheck() = default;
    FilesCheck(const FilesCheck&) = delete;
    FilesCheck& operator=(const FilesCheck&) = delete;
    ~FilesCheck(); // stops, and leaves a worker still in a read to the process's end
};

// What a finished check found, package by package, and in all.
struct FilesCheckSummary {
    std::vector<CheckedFile> files; // the packages' results (kept ones included)
    CheckOutcome outcome = CheckOutcome::Match; // Damaged before Unreadable before Match; Stopped when cancelled
    int32_t contents = 0;
    std::string damaged_entry; // the first damaged entry found, in the order of the packages
};

// Starts checking packages, at most threads at once (0: one per core). Nothing while one runs; while one is stopping,
// this one starts once it has ended.
void begin_files_check(FilesCheck& check, const std::vector<std::string>& packages, unsigned threads, double now);
// Until its workers' end is taken: also while it is stopping.
bool files_check_running(const FilesCheck& check);
// Asked to stop, its workers not all ended yet.
bool files_check_stopping(const FilesCheck& check);
uint64_t files_check_bytes_done(const FilesCheck& check);
// The bytes to read in all, once the workers have sized every package (they do so first, without the window
// waiting); nothing until then.
std::optional<uint64_t> files_check_bytes_total(const FilesCheck& check);

// Once every worker has ended: the summary, once; nothing while it runs or when none ran, and nothing of a stopped one
// (which then ends here). A package whose stamp was no longer the one it had when its read began changed while it was
// read: its result is left out, as it belongs to no file on disk.
std::optional<FilesCheckSummary> take_files_check(FilesCheck& check);

// Asks a running check to stop, without waiting: each worker stops at its next read, and take_files_check sees the
// end. Nothing is kept of it, and a check queued behind it is dropped.
void cancel_files_check(FilesCheck& check);
// At exit: stops the check; a worker still in a read is left to the process's end.
void leave_files_check(FilesCheck& check);

// The fraction done and the bytes per second so far.
float files_check_fraction(const FilesCheck& check);
double files_check_rate(const FilesCheck& check, double now);

// The texts of a summary: "checked, all N contents match" or "damaged: <entry> does not match its content id. Dump it
// again."; for an unreadable package, that it could not be read.
std::string files_check_text(const FilesCheckSummary& summary);

// Setup's side of the checks: the run, the record of earlier results, and what is known of the chosen packages.
struct ContentChecks {
    FilesCheck run;
    std::vector<CheckedFile> records;       // newest first: read at start, each check's results put first at its end
    std::vector<CheckedFile> unwritten;     // results not yet given to a write of the record
    RecordWrite write;                      // the record written beside the window
    std::optional<FilesCheckSummary> known; // of the chosen packages, when every one has a result that still holds
};

// The summary of packages from kept results alone; nullopt unless every package has one.
std::optional<FilesCheckSummary> summary_from_records(const std::vector<CheckedFile>& records,
                                                      const std::vector<std::string>& packages);
// Likewise from the packages' stamps as already taken (none: not a file), without looking at the disk.
std::optional<FilesCheckSummary> summary_from_stamps(const std::vector<CheckedFile>& records,
                                                     const std::vector<std::optional<FileStamp>>& stamps);
