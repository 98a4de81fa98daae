/*
 * Keeps the outcomes of content checks in a text record, one tab-separated line per file, so that
 * a file with an unchanged stamp can be answered from it. Writing runs on a worker thread that
 * takes the lock beside the record, reads what is on disk, merges the new results over it and
 * replaces the file. The owner starts this with begin_record_write, then polls take_record_write
 * or ends it with finish_record_write. A joinable worker thread is itself the sign of a write not
 * yet collected.
 */
#include "setup/background/check_record.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "platform/file_replace.hpp"
#include "platform/tree_lock.hpp"
#include "platform/utf8_path.hpp"
#include "setup/game_files/file_access.hpp"

namespace {

constexpr char field_separator = '\t';

bool lasting(CheckOutcome outcome)
{
    return outcome == CheckOutcome::Match || outcome == CheckOutcome::Damaged;
}

// Reads five fields that each end in a tab, then the path. With | for the tab,
// 120|7|match|0||a.bin gives size 120, modified 7, Match, contents 0, an empty damaged entry and
// the path a.bin.
std::optional<CheckedFile> parse_line(std::string_view line)
{
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string fields[5];
    std::size_t start = 0;
    for (std::string& field : fields) { // the path is the rest of the line, whatever it holds
        const std::size_t end = line.find(field_separator, start);
        if (end == std::string_view::npos) return std::nullopt;
        field = line.substr(start, end - start);
        start = end + 1;
    }
    if (start >= line.size()) return std::nullopt;
    char* end = nullptr;
    CheckedFile record;
    record.stamp.path = line.substr(start);
    record.stamp.size = std::strtoull(fields[0].c_str(), &end, 10);
    // An empty field leaves end at its terminator just as a full number does, so emptiness has to
    // be tested apart.
    if (*end != '\0' || fields[0].empty()) return std::nullopt;
    record.stamp.modified = std::strtoll(fields[1].c_str(), &end, 10);
    if (*end != '\0' || fields[1].empty()) return std::nullopt;
    if (fields[2] == "match")
        record.result.outcome = CheckOutcome::Match;
    else if (fields[2] == "damaged")
        record.result.outcome = CheckOutcome::Damaged;
    else
        return std::nullopt;
    record.result.contents = static_cast<int32_t>(std::strtol(fields[3].c_str(), &end, 10));
    if (*end != '\0' || fields[3].empty() || record.result.contents < 0) return std::nullopt;
    record.result.damaged_entry = std::move(fields[4]);
    return record;
}

} // namespace

std::vector<CheckedFile> parse_check_records(std::string_view text, std::size_t max_entries)
{
    std::vector<CheckedFile> records;
    while (!text.empty() && records.size() < max_entries) {
        const std::size_t end = text.find('\n');
        if (std::optional<CheckedFile> record = parse_line(text.substr(0, end))) records.push_back(std::move(*record));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return records;
}

std::string format_check_records(const std::vector<CheckedFile>& records)
{
    std::string text;
    for (const CheckedFile& record : records) {
        const CheckOutcome outcome = record.result.outcome;
        if (!lasting(outcome)) continue; // unreadable and stopped say nothing lasting about the file
        // A line break in the path would split the entry into two lines when read back, so such a
        // file is left out.
        if (record.stamp.path.find_first_of("\r\n") != std::string::npos) continue;
        text.append(std::to_string(record.stamp.size)).push_back(field_separator);
        text.append(std::to_string(record.stamp.modified)).push_back(field_separator);
        text.append(outcome == CheckOutcome::Match ? "match" : "damaged").push_back(field_separator);
        text.append(std::to_string(record.result.contents)).push_back(field_separator);
        text.append(record.result.damaged_entry).push_back(field_separator);
        text.append(record.stamp.path).push_back('\n');
    }
    return text;
}

std::vector<CheckedFile> read_check_records(const std::string& record_path)
{
    // One byte more than the limit tells a record that goes on from one that ends there.
    std::optional<std::string> text = read_file_head(record_path, record_read_limit + 1);
    if (!text) return {};
    if (text->size() > record_read_limit) {
        // Drops the line the limit cut, as it could still parse with a shortened path. With a
        // limit of 8, the nine bytes aaa\nbbbbb have their last newline at 3 and shrink to 4; with
        // no newline nothing stays.
        const std::size_t last_line_end = text->rfind('\n', record_read_limit - 1);
        text->resize(last_line_end == std::string::npos ? 0 : last_line_end + 1);
    }
    return parse_check_records(*text);
}

bool write_check_records(const std::string& record_path, const std::vector<CheckedFile>& records,
                         const std::atomic<bool>* stop)
{
    return replace_file(record_path, format_check_records(records), stop).fault == ReplaceFault::None;
}

std::optional<ContentCheckResult> kept_result(const std::vector<CheckedFile>& records, const FileStamp& stamp)
{
    for (const CheckedFile& record : records)
        if (record.stamp == stamp) return record.result;
    return std::nullopt;
}

// The first entry seen for a path wins, so results beat the older lists and an earlier list beats
// a later one. Distinct results are never cut; the older lists together add at most
// record_others_kept entries.
std::vector<CheckedFile> merged_records(const std::vector<CheckedFile>& results,
                                        const std::vector<const std::vector<CheckedFile>*>& older)
{
    std::vector<CheckedFile> merged;
    std::unordered_set<std::string_view> paths; // of merged's entries, which do not move once reserved
    std::size_t capacity = results.size() + record_others_kept;
    merged.reserve(capacity);
    for (const CheckedFile& result : results)
        if (paths.insert(result.stamp.path).second) merged.push_back(result);
    // Counted anew because repeated paths were dropped: five results over four paths allow 4 +
    // record_others_kept entries, still within the reserved space.
    capacity = merged.size() + record_others_kept;
    for (const std::vector<CheckedFile>* list : older) {
        for (const CheckedFile& record : *list) {
            if (merged.size() >= capacity) return merged;
            if (paths.contains(record.stamp.path)) continue;
            merged.push_back(record);
            paths.insert(merged.back().stamp.path);
        }
    }
    return merged;
}

void merge_check_records(std::vector<CheckedFile>& records, const std::vector<CheckedFile>& results)
{
    if (results.empty()) return; // nothing newer: the list stays as the last merge bounded it
    records = merged_records(results, {&records});
}

RecordWrite::~RecordWrite()
{
    // A std::thread destroyed while joinable terminates the program, so the worker is joined or
    // detached here and its merged list discarded.
    finish_record_write(*this, record_exit_wait_ms);
}

std::string check_record_lock_path(const std::string& record_path)
{
    return record_path + ".lock";
}

namespace {

constexpr auto lock_retry_pause = std::chrono::milliseconds(20);

// The lock, waited for while another setup holds it, until the stop or the wait's end; null with the outcome then.
TreeLock* wait_for_lock(const std::string& lock_path, const WriteSignals& signals, const RecordWriteHooks& hooks,
                        RecordWriteOutcome& outcome)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(hooks.lock_wait_ms);
    for (;;) {
        TreeLockTake take = TreeLockTake::Unusable;
        if (TreeLock* lock = take_tree_lock(lock_path, &take)) return lock;
        outcome = take == TreeLockTake::Held ? RecordWriteOutcome::LockBusy : RecordWriteOutcome::NotWritten;
        // Tested after the attempt, so even a wait of 0 ms tries once. Only a held lock is worth
        // another try; an unusable one ends the wait at once.
        if (take != TreeLockTake::Held || signals.stop.load() || std::chrono::steady_clock::now() >= deadline)
            return nullptr;
        if (hooks.lock_busy) hooks.lock_busy();
        std::this_thread::sleep_for(lock_retry_pause);
    }
}

RecordWriteEnd write_under_lock(const std::string& path, std::vector<CheckedFile> results,
                                const std::vector<CheckedFile>& ours, const WriteSignals& signals,
                                const RecordWriteHooks& hooks)
{
    RecordWriteEnd end;
    std::error_code error; // the record's folder, made for its lock as replace_file would make it for the record
    if (const std::string folder = parent_folder(path); !folder.empty())
        std::filesystem::create_directories(path_from_utf8(folder), error);
    TreeLock* lock = wait_for_lock(check_record_lock_path(path), signals, hooks, end.outcome);
    if (lock == nullptr) {
        end.merged = merged_records(results, {&ours}); // what the record would hold, as far as we know
        // Moved only after the merge above has copied them, and handed back so that the owner
        // still has what did not reach the record.
        if (end.outcome == RecordWriteOutcome::LockBusy) end.given_back = std::move(results);
        return end;
    }
    // Read with the lock held, so that no other holder replaces the record between this read and
    // the write below.
    const std::vector<CheckedFile> on_disk = read_check_records(path); // another setup's results too
    if (hooks.after_read) hooks.after_read();
    // For a path in several lists the new result wins, then the disk, then ours. The list is
    // returned even when the write fails or is stopped.
    end.merged = merged_records(results, {&on_disk, &ours});
    // A failure only costs a re-check.
    if (!signals.stop.load() && write_check_records(path, end.merged, &signals.stop))
        end.outcome = RecordWriteOutcome::Written;
    release_tree_lock(lock);
    return end;
}

} // namespace

void begin_record_write(RecordWrite& write, const std::string& record_path, std::vector<CheckedFile> results,
                        std::vector<CheckedFile> ours, RecordWriteHooks hooks)
{
    // A finished write still counts as running until it is taken, and until then a new call
    // changes nothing.
    if (record_write_running(write)) return;
    std::promise<RecordWriteEnd> done;
    write.path = record_path;
    write.merged = done.get_future();
    write.given_back.clear();
    // Each write gets new signals, since a detached worker may still hold the earlier ones with
    // stop set.
    write.signals = std::make_shared<WriteSignals>();
    // The worker owns all it uses, so that a write given up at exit never reaches into this record.
    write.worker = std::thread([path = record_path, results = std::move(results), ours = std::move(ours),
                                signals = write.signals, hooks = std::move(hooks), done = std::move(done)]() mutable {
        // Set before stop is read, while finish_record_write sets stop before it reads started. If
        // that side sees started as false, this thread must then see the stop, which keeps the
        // join there short.
        signals->started.store(true);
        RecordWriteEnd end;
        if (!signals->stop.load()) end = write_under_lock(path, std::move(results), ours, *signals, hooks);
        done.set_value(std::move(end));
    });
}

bool record_write_running(const RecordWrite& write)
{
    return write.worker.joinable();
}

namespace {

// Needs a ready future: the worker then has next to nothing left to do and the join is short.
// Joining also makes record_write_running false, which permits the next begin_record_write.
std::vector<CheckedFile> take_end(RecordWrite& write)
{
    write.worker.join();
    RecordWriteEnd end = write.merged.get();
    write.outcome = end.outcome;
    write.given_back = std::move(end.given_back);
    return std::move(end.merged);
}

} // namespace

std::optional<std::vector<CheckedFile>> take_record_write(RecordWrite& write)
{
    if (!record_write_running(write) ||
        write.merged.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return std::nullopt;
    return take_end(write);
}

// Gives the merged list if the worker delivers within wait_ms. Otherwise the write is told to stop
// and nothing is returned; write.outcome then keeps its earlier value.
std::optional<std::vector<CheckedFile>> finish_record_write(RecordWrite& write, int wait_ms)
{
    if (!record_write_running(write)) return std::nullopt;
    if (write.merged.wait_for(std::chrono::milliseconds(wait_ms)) == std::future_status::ready) return take_end(write);
    write.signals->stop.store(true);
    if (!write.signals->started.load()) { // it sees the stop first thing: nothing to wait for
        write.worker.join();
        return std::nullopt;
    }
    // A worker past its start may be deep in a file call, so it is not joined. Its temporaries are
    // removed from here because the program may end before it gets that far.
    remove_temporaries(write.path);
    write.worker.detach();
    return std::nullopt;
}
