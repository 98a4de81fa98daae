#include "setup/background/folder_search.hpp"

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
    search.stop = false;
    search.done = false;
    search.packages_read = 0;
    search.other_form.clear();
    search.request = std::move(request);
    search.worker = std::thread([&search] {
        search.found =
            search.work(search.request, SearchSignals{search.stop, search.packages_read, &search.other_form});
        search.done = true;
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
    if (search.stop.load()) return std::nullopt;
    FileChoices merged = now;
    for (const ChoiceSpec& spec : choice_specs)
        if (now.*spec.field == search.request.before.*spec.field) merged.*spec.field = search.found.*spec.field;
    return merged;
}

} // namespace

void begin_search(FolderSearch& search, SearchRequest request)
{
    if (search.worker.joinable()) {
        search.stop = true;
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
    if (!search.worker.joinable() || !search.done.load()) return std::nullopt;
    return after_worker(search, now);
}

std::optional<FileChoices> wait_for_search(FolderSearch& search, const FileChoices& now)
{
    while (search.worker.joinable())
        if (std::optional<FileChoices> result = after_worker(search, now)) return result;
    return std::nullopt;
}

void end_search(FolderSearch& search)
{
    search.queued.reset();
    search.stop = true;
    if (search.worker.joinable()) search.worker.join();
}

FolderSearch::~FolderSearch()
{
    end_search(*this);
}
