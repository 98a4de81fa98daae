#pragma once
// Joining a split package (a dump made to a FAT32 card: a folder named like the package holding parts 00, 01, ...)
// into one whole file beside the folder, on a thread of its own while the window keeps drawing its progress;
// stoppable without waiting. Nothing of the user's changes: the parts are only read, and the whole file is written
// under a temporary name that it leaves, for a free name, only once it is complete and every part is still as it was;
// a stop or any fault removes it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_copy.hpp"
#include "setup/background/worker_thread.hpp"
#include "setup/game_files/file_access.hpp"

enum class JoinOutcome : int32_t { Joined, Stopped, NoSpace, PartChanged, ReadFailed, WriteFailed };

struct JoinResult {
    JoinOutcome outcome = JoinOutcome::Joined;
    std::string path;          // Joined: the whole file now on disk
    uint64_t bytes_needed = 0; // NoSpace: the total; bytes_free: what the place had, on drive
    uint64_t bytes_free = 0;
    std::string drive;
    std::string reason;        // ReadFailed / WriteFailed: the system's own words, without the path
    std::string part; // ReadFailed / PartChanged: the part concerned; PartChanged with none: the whole file came out
                      // another size than the parts add up to
    PathFault part_fault = PathFault::None; // ReadFailed: what stands there instead of a file; None: reason says why
    bool disk_full = false;                 // WriteFailed: the place ran full while the file was written
};

// What the join's worker uses, shared with it: a worker left in a read at exit never reaches into a freed record.
struct JoinWork {
    std::vector<std::string> parts; // in order; fixed while the join runs
    std::vector<FileStamp> stamps;  // of each part when the worker began, before it wrote anything
    std::string split_folder;
    std::string temporary; // the whole file while the worker writes it
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false}; // the worker has put its result and ends
    std::atomic<uint64_t> bytes_done{0};
    std::atomic<uint64_t> bytes_total{0}; // once every part's stamp is taken
    std::optional<JoinResult> result; // the worker's, read once finished is set
    uint64_t chunk_bytes = copy_chunk_bytes;
    std::function<void()> after_chunk;
    std::function<void()> before_parts;
};

struct PartJoin {
    std::shared_ptr<JoinWork> work; // null before the first join
    WorkerThread worker;
    bool stopping = false;   // asked to stop: the worker's end is seen on a later turn
    double started_at = 0.0; // on the caller's clock, for bytes per second

    // For the tests: a smaller chunk, and a call on the worker after each chunk, to act in the middle of a join; and
    // one before the worker first looks at the parts.
    uint64_t chunk_bytes = copy_chunk_bytes;
    std::function<void()> after_chunk;
    std::function<void()> before_parts;

    PartJoin() = default;
    PartJoin(const PartJoin&) = delete;
    PartJoin& operator=(const PartJoin&) = delete;
    ~PartJoin(); // stops, and leaves a worker still in a read to the process's end
};

// The name the whole file takes beside the split folder "X.nsp/": "X (joined).nsp" for attempt 0, then
// "X (joined 2).nsp", ... (the folder itself holds the plain name).
inline constexpr int joined_names_tried = 100;
std::string joined_file_name(const std::string& split_folder, int attempt);

// Starts joining parts (in order) of split_folder. Nullopt: the join runs (one that runs already is left to run); a
// result only for no parts at all. Its worker first looks at the parts and the place, where a file system may take its
// time, and may end there with nothing written: a part that is no readable file, too little free space for the total
// where the whole file goes, or a whole file of this dump already beside the folder (Joined with its path).
std::optional<JoinResult> begin_part_join(PartJoin& join, const std::vector<std::string>& parts,
                                          const std::string& split_folder, double now);
// Begun and its end not taken yet: also while it is stopping.
bool part_join_running(const PartJoin& join);
// Asked to stop, the worker not ended yet.
bool part_join_stopping(const PartJoin& join);
uint64_t part_join_bytes_done(const PartJoin& join);
uint64_t part_join_bytes_total(const PartJoin& join); // 0 until the worker has taken the parts' stamps

// Once, when the worker has ended (also after a cancel: Stopped, or what it ended with before); joins its thread.
std::optional<JoinResult> take_part_join(PartJoin& join);

// Asks a running join to stop at its next chunk, without waiting; its worker removes the temporary file, and
// take_part_join gives Stopped once it has ended.
void cancel_part_join(PartJoin& join);
// At exit: stops the join; a worker still in a read is left to the process's end, and the temporary it may leave is
// removed by the next join.
void leave_part_join(PartJoin& join);

// The fraction done and the bytes per second so far.
float part_join_fraction(const PartJoin& join);
double part_join_rate(const PartJoin& join, double now);
