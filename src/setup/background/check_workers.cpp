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

void join_workers(FilesCheck& check)
{
    for (std::thread& worker : check.workers)
        if (worker.joinable()) worker.join();
    check.workers.clear();
}

} // namespace

FilesCheck::~FilesCheck()
{
    cancel_files_check(*this);
}

void begin_files_check(FilesCheck& check, const std::vector<std::string>& packages, unsigned threads, double now)
{
    if (files_check_running(check)) return;
    check.packages = packages;
    check.stamps.assign(packages.size(), FileStamp{});
    check.results.assign(packages.size(), ContentCheckResult{});
    check.stop = false;
    check.bytes_done = 0;
    check.next = 0;
    check.finished = 0;
    check.bytes_total = 0;
    check.started_at = now;
    for (std::size_t i = 0; i < packages.size(); ++i) {
        if (const std::optional<FileStamp> stamp = stamp_of(packages[i])) check.stamps[i] = *stamp;
        check.bytes_total += content_bytes_of(packages[i]);
    }
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t count = std::min<std::size_t>(threads, std::max<std::size_t>(packages.size(), 1));
    for (std::size_t t = 0; t < count; ++t) {
        check.workers.emplace_back([&check] {
            for (std::size_t i; (i = check.next.fetch_add(1)) < check.packages.size();) {
                check.results[i] = check_package_contents(check.packages[i], {check.stop, check.bytes_done});
                check.finished.fetch_add(1);
            }
        });
    }
}

bool files_check_running(const FilesCheck& check)
{
    return !check.workers.empty();
}

std::optional<FilesCheckSummary> take_files_check(FilesCheck& check)
{
    if (!files_check_running(check) || check.finished.load() < check.packages.size()) return std::nullopt;
    join_workers(check);
    std::vector<CheckedFile> files;
    for (std::size_t i = 0; i < check.packages.size(); ++i)
        if (stamp_of(check.packages[i]) == check.stamps[i]) files.push_back({check.stamps[i], check.results[i]});
    return summary_of(std::move(files));
}

void cancel_files_check(FilesCheck& check)
{
    check.stop = true;
    join_workers(check);
}

float files_check_fraction(const FilesCheck& check)
{
    return byte_fraction(check.bytes_done.load(), check.bytes_total, files_check_running(check));
}

double files_check_rate(const FilesCheck& check, double now)
{
    return byte_rate(check.bytes_done.load(), check.started_at, now);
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
