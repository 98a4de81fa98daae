#pragma once
// "Check the files" as it runs: the chosen packages hashed on threads of their own, as many at once as there are cores
// (one package per thread), while the window keeps drawing its progress; stoppable at once. Results of files that
// have not changed since (same path, size and modification time) are taken from the record of earlier checks.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "setup/content_check.hpp"

// A package as it was when it was checked; a file that changed since needs a new check.
struct FileStamp {
    std::string path;
    uint64_t size = 0;
    int64_t modified = 0; // the file system's time, in its own units

    bool operator==(const FileStamp&) const = default;
};

// Nullopt for anything but a regular file.
std::optional<FileStamp> stamp_of(const std::string& path);

struct CheckedFile {
    FileStamp stamp;
    ContentCheckResult result;

    bool operator==(const CheckedFile&) const = default;
};

// The record of earlier checks: one line per file, "size<TAB>modified<TAB>outcome<TAB>contents<TAB>entry<TAB>path".
// Only Match and Damaged are kept. Unreadable lines are skipped.
std::vector<CheckedFile> read_check_records(const std::string& record_path);
bool write_check_records(const std::string& record_path, const std::vector<CheckedFile>& records);

// The kept result of a file, when it has not changed since.
std::optional<ContentCheckResult> kept_result(const std::vector<CheckedFile>& records, const FileStamp& stamp);

struct FilesCheck {
    std::vector<std::string> packages; // fixed while a check runs
    std::vector<FileStamp> stamps;     // of each package when the check began
    std::vector<ContentCheckResult> results; // one slot per package, each written by the worker that took it
    std::vector<std::size_t> pending;  // the packages to read (no kept result), by index
    std::vector<std::thread> workers;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> bytes_done{0};
    std::atomic<std::size_t> next{0};     // the next of pending to take
    std::atomic<std::size_t> finished{0}; // of pending, done
    uint64_t bytes_total = 0;
    double started_at = 0.0; // on the caller's clock, for bytes per second

    FilesCheck() = default;
    FilesCheck(const FilesCheck&) = delete;
    FilesCheck& operator=(const FilesCheck&) = delete;
    ~FilesCheck(); // stops and waits: the workers refer to this record
};

// What a finished check found, package by package, and in all.
struct FilesCheckSummary {
    std::vector<CheckedFile> files; // the packages' results (kept ones included)
    CheckOutcome outcome = CheckOutcome::Match; // Damaged before Unreadable before Match; Stopped when cancelled
    int32_t contents = 0;
    std::string damaged_entry; // the first damaged entry found, in the order of the packages
};

// Starts checking packages, at most threads at once (0: one per core); those whose kept result still holds are not
// read again.
void begin_files_check(FilesCheck& check, const std::vector<std::string>& packages,
                       const std::vector<CheckedFile>& records, unsigned threads, double now);
bool files_check_running(const FilesCheck& check);

// Once every package is done: the summary, once; nothing while it runs or when none ran.
std::optional<FilesCheckSummary> take_files_check(FilesCheck& check);

// Stops a running check and waits for its workers (each stops at its next read); nothing is kept of it.
void cancel_files_check(FilesCheck& check);

// The fraction done and the bytes per second so far.
float files_check_fraction(const FilesCheck& check);
double files_check_rate(const FilesCheck& check, double now);

// The texts of a summary: "checked, all N contents match" or "damaged: <entry> does not match its content id. Dump it
// again."; for an unreadable package, that it could not be read.
std::string files_check_text(const FilesCheckSummary& summary);

// Setup's side of the checks: the run, the record of earlier results, and what is known of the chosen packages.
struct ContentChecks {
    FilesCheck run;
    std::vector<CheckedFile> records;       // read at start, written after each check
    std::optional<FilesCheckSummary> known; // of the chosen packages, when every one has a result that still holds
};

// The summary of packages from kept results alone; nullopt unless every package has one.
std::optional<FilesCheckSummary> summary_from_records(const std::vector<CheckedFile>& records,
                                                      const std::vector<std::string>& packages);

// Puts a finished check's results into the records, in place of older ones of the same paths.
void merge_check_records(std::vector<CheckedFile>& records, const std::vector<CheckedFile>& results);
