// The join's worker: its checks (parts, a join done before, free space), then the parts appended to a temporary file,
// verified against their stamps, and given the first free joined name.
#include "setup/background/part_join.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/disk_space.hpp"
#include "platform/file_replace.hpp" // temporary_names_tried
#include "platform/process.hpp"
#include "platform/utf8_path.hpp"
#include "setup/background/byte_progress.hpp"

namespace {

// A whole file of the same size whose first bytes are part 00's is taken for this dump joined before: the parts of
// two different dumps do not begin alike.
constexpr std::size_t compared_head_bytes = 64u << 10;

JoinResult read_failed(const std::string& part, std::string reason = {})
{
    JoinResult result{JoinOutcome::ReadFailed};
    result.part = part;
    result.part_fault = reason.empty() ? fault_at(part) : PathFault::None;
    result.reason = std::move(reason);
    return result;
}

JoinResult from_copy_fault(const CopyResult& copy, const std::string& part)
{
    switch (copy.fault) {
    case CopyFault::Stopped: return JoinResult{JoinOutcome::Stopped};
    case CopyFault::NotAFile: {
        JoinResult result = read_failed(part);
        if (result.part_fault == PathFault::None) result.part_fault = PathFault::NotAFile;
        return result;
    }
    case CopyFault::ReadFailed: return read_failed(part, copy.system_reason);
    case CopyFault::None:
    case CopyFault::WriteFailed:
    case CopyFault::DiskFull:
    case CopyFault::NameTaken: break;
    }
    JoinResult result{JoinOutcome::WriteFailed};
    result.reason = copy.system_reason;
    result.disk_full = copy.fault == CopyFault::DiskFull;
    return result;
}

// The whole file at path is this dump's: as large as the parts together, beginning as part 00 does.
bool holds_the_parts(const std::string& path, uint64_t total, const std::string& head)
{
    if (regular_file_size(path) != total) return false;
    return read_file_head(path, head.size()) == head;
}

// A whole file of this dump already at one of the joined names: the first free name ends the search.
std::optional<std::string> joined_before(const JoinWork& join)
{
    std::optional<std::string> head;
    for (int attempt = 0; attempt < joined_names_tried; ++attempt) {
        const std::string name = joined_file_name(join.split_folder, attempt);
        if (!anything_at(name)) break;
        if (regular_file_size(name) != join.bytes_total) continue;
        if (!head) head = read_file_head(join.parts.front(), compared_head_bytes);
        if (head && holds_the_parts(name, join.bytes_total, *head)) return name;
    }
    return std::nullopt;
}

// A temporary's name: "<joined name>.tmp-<process id>-<start time>-<n>", the writer's id with its start so that a later
// process given the same id (under Wine, every setup's is the same) still sees it abandoned. Older setups wrote
// "<joined name>.tmp-<process id>-<n>".
struct TemporaryOwner {
    int32_t pid = 0;
    std::optional<uint64_t> start; // none in the older form
};

std::optional<uint64_t> own_start_time()
{
    static const std::optional<uint64_t> start = process_start_time(current_process_id());
    return start;
}

std::string join_temporary_name(const std::string& target, int attempt)
{
    const std::string owner = std::to_string(current_process_id()) + "-" + std::to_string(own_start_time().value_or(0));
    return target + ".tmp-" + owner + "-" + std::to_string(attempt);
}

// The writer named in a temporary's name when the name is one a join of this folder takes: two or three numbers
// after the marker, the last one the attempt.
std::optional<TemporaryOwner> temporary_owner(const std::string& name, const std::vector<std::string>& joined_names)
{
    constexpr std::string_view marker = ".tmp-";
    const std::size_t at = name.rfind(marker);
    if (at == std::string::npos) return std::nullopt;
    if (std::find(joined_names.begin(), joined_names.end(), name.substr(0, at)) == joined_names.end())
        return std::nullopt;
    std::vector<uint64_t> numbers;
    std::size_t i = at + marker.size();
    for (;;) {
        constexpr std::size_t most_digits = 19; // any such number fits in 64 bits; a longer one is no name of ours
        const std::size_t digits_start = i;
        uint64_t number = 0;
        while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digits_start < most_digits)
            number = number * 10 + static_cast<uint64_t>(name[i++] - '0');
        if (i == digits_start) return std::nullopt;
        numbers.push_back(number);
        if (i == name.size()) break;
        if (name[i] != '-' || numbers.size() == 3) return std::nullopt;
        ++i;
    }
    if (numbers.size() < 2 || numbers.front() > INT32_MAX) return std::nullopt;
    TemporaryOwner owner{static_cast<int32_t>(numbers.front()), std::nullopt};
    if (numbers.size() == 3) owner.start = numbers[1];
    return owner;
}

// Whether the temporary's writer may still be writing it. An older form's is ours only by its id, and this process
// writes only the newer form: one with our id is a predecessor's. An older form's of another running process may be
// an older setup's join in progress, and stays until that process ends. A process that runs but whose start cannot be
// read counts as the writer.
bool writer_may_run(const TemporaryOwner& owner)
{
    const bool ours = owner.pid == current_process_id();
    if (!owner.start) return !ours && process_is_running(owner.pid);
    if (ours) return *owner.start == own_start_time().value_or(0);
    if (!process_is_running(owner.pid)) return false;
    const std::optional<uint64_t> start = process_start_time(owner.pid);
    return !start || *start == *owner.start;
}

// A join that a crash or a kill ended leaves its temporary, as large as the parts: one whose writer no longer runs is
// removed before the free space is judged. A temporary of a running writer (another setup joining) is left alone.
void remove_abandoned_temporaries(const std::string& split_folder)
{
    std::vector<std::string> joined_names;
    for (int attempt = 0; attempt < joined_names_tried; ++attempt)
        joined_names.push_back(file_name_of(joined_file_name(split_folder, attempt)));
    const std::string parent = parent_folder(folder_named(split_folder));
    std::error_code error;
    std::filesystem::directory_iterator entries(path_from_utf8(parent.empty() ? "." : parent), error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::optional<TemporaryOwner> owner =
            temporary_owner(utf8_from_path(entries->path().filename()), joined_names);
        if (!owner || writer_may_run(*owner)) continue;
        std::error_code entry_error;
        if (!entries->is_symlink(entry_error) && entries->is_regular_file(entry_error))
            std::filesystem::remove(entries->path(), entry_error);
    }
}

// Whatever happened, the temporary goes: no half-joined file is ever left beside the parts.
JoinResult discard(const JoinWork& join, JoinResult result)
{
    std::error_code error;
    std::filesystem::remove(path_from_utf8(join.temporary), error);
    return result;
}

// The finished temporary takes the first free joined name; a name that a join of the same dump took meanwhile (by
// another instance of the program) is kept, and ours goes.
JoinResult take_a_name(const JoinWork& join)
{
    CopyResult renamed;
    for (int attempt = 0; attempt < joined_names_tried; ++attempt) {
        const std::string name = joined_file_name(join.split_folder, attempt);
        renamed = rename_without_replacing(join.temporary, name);
        if (renamed.fault == CopyFault::None) return JoinResult{JoinOutcome::Joined, name};
        if (renamed.fault != CopyFault::NameTaken) break;
        const std::optional<std::string> head = read_file_head(join.temporary, compared_head_bytes);
        if (head && holds_the_parts(name, join.bytes_total, *head))
            return discard(join, JoinResult{JoinOutcome::Joined, name});
    }
    return discard(join, from_copy_fault(renamed, {}));
}

// What ends a join before anything is written: a part that is no file, one joined before, too little room.
std::optional<JoinResult> before_writing(JoinWork& join)
{
    if (join.before_parts) join.before_parts();
    uint64_t total = 0;
    for (const std::string& part : join.parts) {
        const std::optional<FileStamp> stamp = stamp_of(part);
        if (!stamp) return read_failed(part);
        join.stamps.push_back(*stamp);
        total += stamp->size;
    }
    join.bytes_total = total;
    if (const std::optional<std::string> found = joined_before(join)) return JoinResult{JoinOutcome::Joined, *found};
    remove_abandoned_temporaries(join.split_folder);

    const std::string parent = parent_folder(folder_named(join.split_folder));
    const std::optional<DiskSpace> space = disk_space_at(parent.empty() ? "." : parent);
    if (space && space->free_bytes < total) {
        JoinResult no_space{JoinOutcome::NoSpace};
        no_space.bytes_needed = total;
        no_space.bytes_free = space->free_bytes;
        no_space.drive = space->drive;
        return no_space;
    }
    return std::nullopt;
}

JoinResult run_join(JoinWork& join)
{
    if (join.stop.load()) return JoinResult{JoinOutcome::Stopped}; // stopped before it began: nothing written
    if (std::optional<JoinResult> ended = before_writing(join)) return *ended;
    if (join.stop.load()) return JoinResult{JoinOutcome::Stopped};
    const std::string target = joined_file_name(join.split_folder, 0);
    CopyResult created;
    NewFile* file = nullptr;
    for (int attempt = 0; attempt < temporary_names_tried && file == nullptr; ++attempt) {
        join.temporary = join_temporary_name(target, attempt);
        file = create_new_file(join.temporary, created);
        if (file == nullptr && created.fault != CopyFault::NameTaken) break;
    }
    if (file == nullptr) return from_copy_fault(created, {}); // nothing of ours to remove

    const CopySignals signals{join.stop, join.bytes_done, join.chunk_bytes, &join.after_chunk};
    for (const std::string& part : join.parts) {
        const CopyResult copied = append_file(file, part, signals);
        if (copied.fault != CopyFault::None) {
            close_new_file(file);
            return discard(join, from_copy_fault(copied, part));
        }
    }
    const CopyResult closed = close_new_file(file);
    if (closed.fault != CopyFault::None) return discard(join, from_copy_fault(closed, {}));

    // The bytes belong to the parts as they were when the join began, or to no file on disk.
    for (std::size_t i = 0; i < join.parts.size(); ++i) {
        if (stamp_of(join.parts[i]) != join.stamps[i]) {
            JoinResult changed{JoinOutcome::PartChanged};
            changed.part = join.parts[i];
            return discard(join, changed);
        }
    }
    if (regular_file_size(join.temporary) != join.bytes_total)
        return discard(join, JoinResult{JoinOutcome::PartChanged});
    if (join.stop.load()) return discard(join, JoinResult{JoinOutcome::Stopped});
    return take_a_name(join);
}

} // namespace

PartJoin::~PartJoin()
{
    leave_part_join(*this);
}

std::string joined_file_name(const std::string& split_folder, int attempt)
{
    const std::filesystem::path folder = path_from_utf8(folder_named(split_folder));
    const std::filesystem::path name = folder.filename();
    const std::string counted = attempt == 0 ? " (joined)" : " (joined " + std::to_string(attempt + 1) + ")";
    return utf8_from_path(folder.parent_path() /
                          path_from_utf8(utf8_from_path(name.stem()) + counted + utf8_from_path(name.extension())));
}

std::optional<JoinResult> begin_part_join(PartJoin& join, const std::vector<std::string>& parts,
                                          const std::string& split_folder, double now)
{
    if (part_join_running(join)) return std::nullopt;
    join.work = std::make_shared<JoinWork>();
    join.stopping = false;
    join.started_at = now;
    JoinWork& work = *join.work;
    work.parts = parts;
    work.split_folder = split_folder;
    work.chunk_bytes = join.chunk_bytes;
    work.after_chunk = join.after_chunk;
    work.before_parts = join.before_parts;
    if (parts.empty()) return read_failed({});
    join.worker = start_worker([shared = join.work] {
        shared->result = run_join(*shared);
        shared->finished.store(true);
    });
    return std::nullopt;
}

bool part_join_running(const PartJoin& join)
{
    return worker_running(join.worker);
}

bool part_join_stopping(const PartJoin& join)
{
    return join.stopping && part_join_running(join);
}

uint64_t part_join_bytes_done(const PartJoin& join)
{
    return join.work ? join.work->bytes_done.load() : 0;
}

uint64_t part_join_bytes_total(const PartJoin& join)
{
    return join.work ? join.work->bytes_total.load() : 0;
}

std::optional<JoinResult> take_part_join(PartJoin& join)
{
    // Its result put, the worker only returns.
    if (!part_join_running(join) || !join.work->finished.load()) return std::nullopt;
    join.worker.thread.join();
    join.stopping = false;
    std::optional<JoinResult> result = std::move(join.work->result);
    join.work->result.reset();
    return result;
}

void cancel_part_join(PartJoin& join)
{
    if (!part_join_running(join)) return;
    join.work->stop = true;
    join.stopping = true;
}

void leave_part_join(PartJoin& join)
{
    if (join.work) join.work->stop = true;
    leave_worker(join.worker);
    join.worker = {};
    join.stopping = false;
}

float part_join_fraction(const PartJoin& join)
{
    return byte_fraction(part_join_bytes_done(join), part_join_bytes_total(join), part_join_running(join));
}

double part_join_rate(const PartJoin& join, double now)
{
    return byte_rate(part_join_bytes_done(join), join.started_at, now);
}
