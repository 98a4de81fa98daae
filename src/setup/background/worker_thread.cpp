#include "setup/background/worker_thread.hpp"

#include <SDL3/SDL_thread.h>

WorkerThread start_worker(std::function<void()> work)
{
    WorkerThread worker;
    worker.marks = std::make_shared<WorkerMarks>();
    worker.thread = std::thread([marks = worker.marks, work = std::move(work)] {
        marks->started.store(true);
        work();
        SDL_CleanupTLS(); // the error texts of the SDL calls its work made: this thread is none of SDL's own
        marks->ended.store(true);
    });
    return worker;
}

bool worker_running(const WorkerThread& worker)
{
    return worker.thread.joinable();
}

bool worker_ended(const WorkerThread& worker)
{
    return !worker.thread.joinable() || worker.marks->ended.load();
}

bool leave_worker(WorkerThread& worker)
{
    if (!worker.thread.joinable()) return false;
    // The stop was set before this look: a thread that has not started sees it before any work, so waiting costs
    // nothing; one that has started is either done or in its work, where it may stay for as long as a read takes.
    if (worker.marks->ended.load() || !worker.marks->started.load()) {
        worker.thread.join();
        return false;
    }
    worker.thread.detach();
    return true;
}
