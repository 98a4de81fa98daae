#include "setup/background/folder_search.hpp"

#include <SDL3/SDL_thread.h>

FileChoices search_folders(const SearchRequest& request, const SearchSignals& signals)
{
    FileChoices choices = request.before;
    for (const std::string& folder : request.folders) {
        if (signals.stop.load()) break;
        choices = detect_files_in(folder, std::move(choices), request.places, &signals);
    }
    return choices;
}

namespace {

void start_worker(FolderSearch& search, SearchRequest request)
{
    auto shared = std::make_shared<SearchShared>();
    shared->work = search.work;
    shared->request = std::move(request);
    search.shared = shared;
    search.worker = std::thread([shared] {
        shared->started.store(true);
        // A stop asked for before it began is seen by the work first thing (search_folders reads nothing then).
        shared->found =
            shared->work(shared->request, SearchSignals{shared->stop, shared->packages_read, &shared->other_form});
        SDL_CleanupTLS(); // the error texts of the SDL calls it made: this thread is none of SDL's own
        shared->done.store(true);
    });
}

// After the worker has been seen to end: starts the queued search, or gives the merged result of one not stopped.
std::optional<FileChoices> after_worker(FolderSearch& search, const FileChoices& now)
{
    search.worker.join();
    if (search.queued) {
        SearchRequest next = std::move(*search.queued);
        search.queued.reset();
        next.before = now; // what the user changed meanwhile is kept by the next merge
        start_worker(search, std::move(next));
        return std::nullopt;
    }
    const SearchShared& shared = *search.shared;
    if (shared.stop.load()) return std::nullopt;
    search.other_form = shared.other_form;
    FileChoices merged = now;
    for (const ChoiceSpec& spec : choice_specs)
        if (now.*spec.field == shared.request.before.*spec.field) merged.*spec.field = shared.found.*spec.field;
    return merged;
}

} // namespace

void begin_search(FolderSearch& search, SearchRequest request)
{
    if (search.worker.joinable()) {
        search.shared->stop = true;
        search.queued = std::move(request);
        return;
    }
    start_worker(search, std::move(request));
}

bool search_running(const FolderSearch& search)
{
    return search.worker.joinable();
}

std::optional<FileChoices> take_search_result(FolderSearch& search, const FileChoices& now)
{
    if (!search.worker.joinable() || !search.shared->done.load()) return std::nullopt;
    return after_worker(search, now);
}

std::optional<FileChoices> wait_for_search(FolderSearch& search, const FileChoices& now)
{
    while (search.worker.joinable())
        if (std::optional<FileChoices> result = after_worker(search, now)) return result;
    return std::nullopt;
}

uint32_t search_packages_read(const FolderSearch& search)
{
    return search.shared ? search.shared->packages_read.load() : 0;
}

void end_search(FolderSearch& search)
{
    search.queued.reset();
    if (!search.worker.joinable()) return;
    search.shared->stop = true;
    if (search.shared->done.load() || !search.shared->started.load())
        search.worker.join(); // over, or sees the stop first thing
    else
        search.worker.detach();
}

FolderSearch::~FolderSearch()
{
    end_search(*this);
}
