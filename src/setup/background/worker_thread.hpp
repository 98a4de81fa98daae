#pragma once
// A worker thread that the window never waits for: it is asked to stop and seen to end on a later turn, and at exit
// one still in the middle of its work (a read that does not answer) is left to the process's end. Whatever it uses
// must then be its own: its work holds shared records, never the caller's. Whether it has started and ended is shared
// with it too: a thread detached before it first runs may never run at all (seen with mingw-w64's threads), so only
// one that has started is left behind.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

struct WorkerMarks {
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
};

struct WorkerThread {
    std::thread thread;
    std::shared_ptr<WorkerMarks> marks;
};

// Runs work on a thread of its own. The work must see a stop asked for before it started first thing.
WorkerThread start_worker(std::function<void()> work);
// A thread that is neither joined nor left yet.
bool worker_running(const WorkerThread& worker);
// Its work has returned (its thread ends at once); also for none.
bool worker_ended(const WorkerThread& worker);
// At exit, once the work was told to stop: a worker that has ended, or not started (it sees the stop first thing), is
// joined; one in the middle of its work is left. True when it was left.
bool leave_worker(WorkerThread& worker);
