#include "setup/background/check_workers.hpp"

#include <algorithm>

#include "setup/background/byte_progress.hpp"
#include "text/texts.hpp"

namespace {

CheckOutcome worst(CheckOutcome a, CheckOutcome b)
{
    const auto rank = [](CheckOutcome outcome) {
        switch (outcome) {
        case CheckOutcome::Stopped: return 3;
        case CheckOutcome::Damaged: return 2;
        case CheckOutcome::Unreadable: return 1;
        case CheckOutcome::Match: break;
        }
        return 0;
    };
    return rank(a) >= rank(b) ? a : b;
}

FilesCheckSummary summary_of(std::vector<CheckedFile> files);

bool workers_ended(const FilesCheck& check)
{
    for (const WorkerThread& worker : check.workers)
        if (!worker_ended(worker)) return false;
    return true;
}

void join_workers(FilesCheck& check)
{
    for (WorkerThread& worker : check.workers)
        if (worker.thread.joinable()) worker.thread.join();
    check.workers.clear();
    check.stopping = false;
}

} // namespace

FilesCheck::~FilesCheck()
{
    leave_files_check(*this);
}

void begin_files_check(FilesCheck& check, const std::vector<std::string>& packages, unsigned threads, double now)
{
    if (files_check_stopping(check)) {
        check.queued = QueuedCheck{packages, threads, now};
        return;
    }
    if (files_check_running(check)) return;
    check.packages = packages;
    check.work = std::make_shared<CheckWork>();
    check.work->packages = packages;
    check.work->results.assign(packages.size(), ContentCheckResult{});
    check.work->stamps.assign(packages.size(), FileStamp{});
    check.work->unchanged.assign(packages.size(), 0);
    check.work->before_read = check.before_read;
    check.work->before_size = check.before_size;
    check.stopping = false;
    check.started_at = now;
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t count = std::min<std::size_t>(threads, std::max<std::size_t>(packages.size(), 1));
    for (std::size_t t = 0; t < count; ++t) {
        check.workers.push_back(start_worker([work = check.work] {
            const std::size_t total = work->packages.size();
            // The sizes first, shared out like the packages: the bar's total, which a read may hold up too.
            for (std::size_t i; !work->stop.load() && (i = work->next_sized.fetch_add(1)) < total;) {
                if (work->before_size) work->before_size();
                work->bytes_total.fetch_add(content_bytes_of(work->packages[i]));
                work->sized.fetch_add(1);
            }
            const std::function<void()>* before_read = work->before_read ? &work->before_read : nullptr;
            for (std::size_t i; !work->stop.load() && (i = work->next.fetch_add(1)) < total;) {
                const std::string& package = work->packages[i];
                const std::optional<FileStamp> stamp = stamp_of(package);
                work->results[i] = check_package_contents(package, {work->stop, work->bytes_done, before_read});
                if (stamp) work->stamps[i] = *stamp;
                work->unchanged[i] = stamp && stamp_of(package) == stamp;
                work->finished.fetch_add(1);
            }
        }));
    }
}

bool files_check_running(const FilesCheck& check)
{
    return !check.workers.empty();
}

bool files_check_stopping(const FilesCheck& check)
{
    return check.stopping && files_check_running(check);
}

uint64_t files_check_bytes_done(const FilesCheck& check)
{
    return check.work ? check.work->bytes_done.load() : 0;
}

std::optional<FilesCheckSummary> take_files_check(FilesCheck& check)
{
    // Every package done: the workers are past their reads, and only leave their loop.
    if (!files_check_running(check) || (!workers_ended(check) && check.work->finished.load() < check.packages.size()))
        return std::nullopt;
    const bool stopped = check.stopping;
    join_workers(check);
    if (stopped) {
        if (std::optional<QueuedCheck> next = std::move(check.queued)) {
            check.queued.reset();
            begin_files_check(check, next->packages, next->threads, next->asked_at);
        }
        return std::nullopt;
    }
    std::vector<CheckedFile> files;
    const CheckWork& work = *check.work;
    for (std::size_t i = 0; i < check.packages.size(); ++i)
        if (work.unchanged[i]) files.push_back({work.stamps[i], work.results[i]});
    return summary_of(std::move(files));
}

void cancel_files_check(FilesCheck& check)
{
    check.queued.reset();
    if (!files_check_running(check)) return;
    check.work->stop = true;
    check.stopping = true;
}

void leave_files_check(FilesCheck& check)
{
    check.queued.reset();
    if (check.work) check.work->stop = true;
    for (WorkerThread& worker : check.workers) leave_worker(worker);
    check.workers.clear();
    check.stopping = false;
}

std::optional<uint64_t> files_check_bytes_total(const FilesCheck& check)
{
    if (!check.work || check.work->sized.load() < check.work->packages.size()) return std::nullopt;
    return check.work->bytes_total.load();
}

float files_check_fraction(const FilesCheck& check)
{
    return byte_fraction(files_check_bytes_done(check), files_check_bytes_total(check).value_or(0),
                         files_check_running(check));
}

double files_check_rate(const FilesCheck& check, double now)
{
    return byte_rate(files_check_bytes_done(check), check.started_at, now);
}

namespace {

FilesCheckSummary summary_of(std::vector<CheckedFile> files)
{
    FilesCheckSummary summary;
    for (const CheckedFile& file : files) {
        summary.outcome = worst(summary.outcome, file.result.outcome);
        summary.contents += file.result.contents;
        if (file.result.outcome == CheckOutcome::Damaged && summary.damaged_entry.empty())
            summary.damaged_entry = file.result.damaged_entry;
    }
    summary.files = std::move(files);
    return summary;
}

} // namespace

std::optional<FilesCheckSummary> summary_from_records(const std::vector<CheckedFile>& records,
                                                      const std::vector<std::string>& packages)
{
    std::vector<std::optional<FileStamp>> stamps;
    for (const std::string& path : packages) stamps.push_back(stamp_of(path));
    return summary_from_stamps(records, stamps);
}

std::optional<FilesCheckSummary> summary_from_stamps(const std::vector<CheckedFile>& records,
                                                     const std::vector<std::optional<FileStamp>>& stamps)
{
    if (stamps.empty()) return std::nullopt;
    std::vector<CheckedFile> files;
    for (const std::optional<FileStamp>& stamp : stamps) {
        const std::optional<ContentCheckResult> kept = stamp ? kept_result(records, *stamp) : std::nullopt;
        if (!kept) return std::nullopt;
        files.push_back({*stamp, *kept});
    }
    return summary_of(std::move(files));
}

std::string files_check_text(const FilesCheckSummary& summary)
{
    switch (summary.outcome) {
    case CheckOutcome::Match: return tr_count(TextId::check_match, summary.contents);
    case CheckOutcome::Damaged: return tr_format(TextId::check_damaged, {summary.damaged_entry});
    case CheckOutcome::Unreadable: return tr(TextId::check_unreadable);
    case CheckOutcome::Stopped: break;
    }
    return tr(TextId::check_stopped);
}
