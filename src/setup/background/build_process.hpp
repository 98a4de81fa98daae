#pragma once
// One run of the build script under PowerShell: the process in a tree of its own, the thread that copies its output
// into the build log, and how the run ended. Released in one place, close_build_handles.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/command_line.hpp"
#include "platform/tree_holders.hpp"
#include "progress/events.hpp"
#include "setup/choices/settings.hpp"

struct ChildProcess;
struct ChildPipe;
struct TreeLock;

inline constexpr std::size_t recent_output_limit = 200;
// Bytes of one output line kept for the stopped screen and the report (the log keeps every byte): the cap of any text
// an event may carry.
inline constexpr std::size_t kept_line_limit = event_text_limit;
// After PowerShell has ended and its leftovers were asked to end, how long the output may take to close before the
// run is judged without waiting for the rest of it.
inline constexpr double output_close_grace = 2.0;
// How long the tree may take to end once its end was asked for before the run is judged with processes left over.
inline constexpr double tree_end_limit = 10.0;


// How much of the output reached the build log. The output is read to its end whatever happens to the log.
struct LogOutcome {
    bool created = true;   // the log could be opened
    bool complete = true;  // every byte was written
    uint32_t error = 0;    // the system's error number when not
    uint64_t written = 0;  // bytes in the log
};

// What the reader thread shares with the main thread. Each run has its own, so a reader that had to be left behind
// can never write into a later run's output.
struct BuildOutput {
    std::mutex output_lock;                // guards recent_output and log
    std::deque<std::string> recent_output; // the last complete lines, oldest first
    LogOutcome log;
    std::atomic<bool> finished{false};     // the reader saw the end of the output
};

// The processes that keep the build folder's lock when a start was refused, found (and on request ended) on a thread
// of their own: that may read every process of the machine. The thread shares only this record, so it may be left to
// end on its own when setup leaves.
struct HolderLook {
    std::mutex lock;              // guards everything below
    bool done = false;            // the look (or the end and the look after it) has finished
    bool ended_some = false;      // an end was asked for and at least one holder was ended
    std::vector<TreeHolder> found; // what the last look found
};

// Only the main thread touches a run; the reader shares only its BuildOutput.
struct BuildRun {
    ChildProcess* process = nullptr; // PowerShell, in a tree (job object, process group) of its own
    std::thread reader;
    std::shared_ptr<BuildOutput> output = std::make_shared<BuildOutput>();
    std::string lock_path;    // the lock every process of the tree holds
    bool running = false;     // from a good start until PowerShell's end is seen
    bool stopping = false;    // its end was asked for (Cancel)
    bool lost = false;        // nothing followed it any more (its keeper was killed): no exit code
    bool tree_gone = false;   // nothing of its tree runs any more
    bool leftovers = false;   // processes of its tree could not be ended: no build may start while they run
    uint32_t exit_code = 0;   // PowerShell's, once its end was seen
    double end_seen_at = 0.0; // when that was, on the poll clock
    std::shared_ptr<HolderLook> holders; // after a refused start: what holds the lock
    std::string holders_notice;          // the notice the look may replace (the refusal, then what it named)
    bool holders_offered = false;        // that notice names holders the user may end
    // Between builds: the last look for processes of an earlier build that carry its mark without holding the lock
    // (a daemon of a build whose keeper was killed), and when it was started, on the poll clock.
    std::shared_ptr<HolderLook> earlier;
    double earlier_at = 0.0;
};

// Handed to the reader thread, which owns it.
struct ReaderArgs {
    std::shared_ptr<BuildOutput> output;
    ChildPipe* pipe = nullptr;
    std::string log_path;
};

// PowerShell's arguments: its switches, the script, then each choice's switch and path (the optional DLC folder only
// when chosen). Windows gets them as one command line with every path in quotes.
std::vector<CommandArgument> build_arguments(const std::string& script, const FileChoices& choices);

struct ChildStart;

// Why PowerShell did not start: its pipes could not be made, or the system's error number.
std::string start_failure_text(const ChildStart& started);

// What starting PowerShell needs to know.
struct BuildLaunch {
    std::string script;
    std::string setup_folder; // the working folder
    std::string events_path;  // named to the script in CFT_EVENTS
    std::string log_path;
    std::string lock_path;
    TreeLock* lock = nullptr;  // taken at lock_path by take_build_lock: the tree holds it while it lives
    FileChoices choices;
};

// Takes the lock of the build folder; empty on success, else what to tell the user (a build of the same folder still
// runs: started earlier, or by a second setup).
std::string take_build_lock(const std::string& lock_path, TreeLock** lock);

// The entry of the environment that marks every process of the build started with events_path.
std::string build_mark(const std::string& events_path);

// After a start was refused: looks, on a thread, for what holds the lock (and carries the build's mark).
void look_for_build_holders(BuildRun& run, const std::string& lock_path, const std::string& events_path);

// Ends, on a thread, what the last look found (as our own processes, never one that took a found pid since), then
// looks again.
void end_build_holders(BuildRun& run, const std::string& lock_path, const std::string& events_path);

// Looks, on a thread, for processes of an earlier build with these events (its mark), whether they hold the lock or
// not. earlier_build_processes gives what the last finished look found.
void look_for_earlier_build(BuildRun& run, const std::string& events_path, double now);
bool earlier_build_looked(const BuildRun& run);
std::vector<TreeHolder> earlier_build_processes(const BuildRun& run);

// What the files screen says of a refused start once the look has come back; empty while it runs or when nothing
// is known beyond the refusal. offer_end: the holders can be named and offered to end.
std::string build_holders_text(const BuildRun& run, bool* offer_end);

// Starts PowerShell on the script with its output copied to the log, handing it the lock (taken over in any case);
// empty on success, else what to tell the user.
std::string start_build_process(BuildRun& run, const BuildLaunch& launch);

// The reader thread's body: copies the output into the log, keeping the last complete lines.
void read_build_output(ReaderArgs args);

// Looks whether PowerShell has ended (or is lost, or gone after a Cancel); the first time it has, keeps its exit
// code, asks for the end of whatever it left running and returns true.
bool see_build_end(BuildRun& run, double now);

// After the end was seen: true once the tree has ended (or the limit passed: leftovers) and the output is closed (the
// reader joined) or its grace has passed (the reader left to end on its own). Never blocks.
bool settle_build(BuildRun& run, double now);

// Asks for the end of the whole tree of the running build; the end is seen on later turns.
void kill_build(BuildRun& run);

// The run is on its way out: asked to end (Cancel), or its end seen while what it left is settled.
bool build_ending(const BuildRun& run);

// Looks again whether left-over processes still hold the lock; false once none does.
bool build_leftovers_running(BuildRun& run);

// Releases the previous run's process, job and reader without waiting: a tree that still runs is asked to end.
void close_build_handles(BuildRun& run);

// What the ready and stopped screens say of the log: empty when it is whole.
std::string build_log_note(const BuildRun& run);

// The last `count` complete lines of the output, oldest first.
std::vector<std::string> last_output_lines(const BuildRun& run, std::size_t count);

// The reason shown for a failed run without an error text: the last line with something besides spaces and tabs.
std::string last_meaningful_line(const std::deque<std::string>& lines);
std::string last_meaningful_output(const BuildRun& run);
