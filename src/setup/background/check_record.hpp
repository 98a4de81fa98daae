#pragma once
// The record of earlier checks (checked-files.txt): what "Check the files" found of each package, good while the file
// keeps its path, size and modification time. It is only a cache, so it stays small: newest first, the files of the
// last check and a few hundred others. Read at start from a bounded prefix (a huge or hostile file costs no more);
// rewritten after each check on a thread of its own, merged with what another setup may have written meanwhile. A lock
// file beside it makes the read, the merge and the write one step between setups.

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "setup/game_files/content_hashes.hpp"
#include "setup/game_files/file_access.hpp" // FileStamp: a result holds while its file keeps it

struct CheckedFile {
    FileStamp stamp;
    ContentCheckResult result;

    bool operator==(const CheckedFile&) const = default;
};

// What is read of the record at most: far more than a record this program writes ever holds.
inline constexpr std::size_t record_read_limit = std::size_t{1} << 20;
inline constexpr std::size_t record_entries_read = 1024;
// Results kept beyond those of the files just checked.
inline constexpr std::size_t record_others_kept = 256;

// The record's text: one line per file, newest first, "size<TAB>modified<TAB>outcome<TAB>contents<TAB>entry<TAB>path".
// Only Match and Damaged are written; unreadable lines are skipped, and reading stops after max_entries.
std::vector<CheckedFile> parse_check_records(std::string_view text, std::size_t max_entries = record_entries_read);
std::string format_check_records(const std::vector<CheckedFile>& records);

// The entries of the first record_read_limit bytes of the regular file at record_path (a line cut by the limit does
// not count); anything else at that path reads as no record, at once.
std::vector<CheckedFile> read_check_records(const std::string& record_path);

// Replaces the record whole (replace_file); false when it was not written.
bool write_check_records(const std::string& record_path, const std::vector<CheckedFile>& records,
                         const std::atomic<bool>* stop = nullptr);

// The kept result of a file, when it has not changed since.
std::optional<ContentCheckResult> kept_result(const std::vector<CheckedFile>& records, const FileStamp& stamp);

// One list, newest first: every result, then what each older list holds of other paths, in its order. One entry per
// path (the newest wins); of those that are no result, at most record_others_kept.
std::vector<CheckedFile> merged_records(const std::vector<CheckedFile>& results,
                                        const std::vector<const std::vector<CheckedFile>*>& older);

// Puts a finished check's results first, in place of older ones of the same paths.
void merge_check_records(std::vector<CheckedFile>& records, const std::vector<CheckedFile>& results);

// The lock file beside the record that a write holds from its read to its rename.
std::string check_record_lock_path(const std::string& record_path);

// How long a write waits for another setup's write to end before it gives its results back for the next write.
inline constexpr int record_lock_wait_ms = 5000;

// For the tests: calls on the worker, to put two writers' steps in an order.
struct RecordWriteHooks {
    std::function<void()> after_read; // with the lock held, between the read and the write
    std::function<void()> lock_busy;  // each time the lock is found held by another writer
    int lock_wait_ms = record_lock_wait_ms;
};

// A write of the record beside the window: under the lock, the record is read again, merged (the results first, then
// what is on disk, then ours) and replaced, all on a thread of its own; the window only takes the merged list when it
// is done. A lock held by another setup all the while writes nothing and gives the results back; a lock file that
// cannot be used (a folder, a FIFO in its place) writes nothing either: no write without it can lose another's.
struct WriteSignals {
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
};

enum class RecordWriteOutcome : int32_t {
    Written,
    NotWritten, // the replace failed, or the lock file cannot be used: only a re-check is lost
    LockBusy,   // another setup held the lock too long: the results are given back
};

struct RecordWriteEnd {
    std::vector<CheckedFile> merged;
    RecordWriteOutcome outcome = RecordWriteOutcome::NotWritten;
    std::vector<CheckedFile> given_back; // LockBusy: the results
};

struct RecordWrite {
    std::string path;
    std::thread worker;
    std::future<RecordWriteEnd> merged;
    // Set by take_record_write: the write's outcome, and the results a busy lock kept out of the record, for the next.
    RecordWriteOutcome outcome = RecordWriteOutcome::NotWritten;
    std::vector<CheckedFile> given_back;
    // Shared with the worker, which a write given up at exit leaves running. A worker that has not started yet is
    // waited for instead (it stops at once): a thread detached before it first runs may never run at all (seen with
    // mingw-w64's threads), and its result would never come.
    std::shared_ptr<WriteSignals> signals;

    RecordWrite() = default;
    RecordWrite(const RecordWrite&) = delete;
    RecordWrite& operator=(const RecordWrite&) = delete;
    ~RecordWrite(); // finishes a write in flight, as at exit
};

// How long exit waits for a write in flight before it gives it up; a write of a bounded record takes milliseconds.
inline constexpr int record_exit_wait_ms = 2000;

void begin_record_write(RecordWrite& write, const std::string& record_path, std::vector<CheckedFile> results,
                        std::vector<CheckedFile> ours, RecordWriteHooks hooks = {});
bool record_write_running(const RecordWrite& write);

// Once the write has ended: the merged list, once (also when the file could not be written: it is what the record
// would hold), with its outcome and given_back set. Nothing while it runs.
std::optional<std::vector<CheckedFile>> take_record_write(RecordWrite& write);

// Waits up to wait_ms for a write in flight. Past that it is given up: told to stop before its rename and its
// temporary removed, so the record stays whole (old or new) and nothing is left beside it. Nullopt then.
std::optional<std::vector<CheckedFile>> finish_record_write(RecordWrite& write, int wait_ms);
