#include "setup/background/build_process.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/child_process.hpp"
#include "platform/command_line.hpp"
#include "platform/file_writer.hpp"
#include "platform/powershell.hpp"
#include "platform/tree_lock.hpp"
#include "progress/events.hpp"
#include "text/texts.hpp"
#include "setup/choices/choice_evaluation.hpp"

namespace {

constexpr std::size_t read_chunk = std::size_t{64} << 10;

// One complete line (its carriage return dropped, cut at kept_line_limit on a character boundary) into the kept
// output.
void keep_line(BuildOutput& output, std::string_view line)
{
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    output.recent_output.push_back(capped_event_text(line));
    if (output.recent_output.size() > recent_output_limit) output.recent_output.pop_front();
}
constexpr const char* events_variable = "CFT_EVENTS";

// Joins the reader when it has finished, else leaves it to end on its own (it owns what it uses).
void finish_reader(BuildRun& run)
{
    if (!run.reader.joinable()) return;
    if (run.output->finished)
        run.reader.join();
    else
        run.reader.detach();
}

} // namespace

std::vector<CommandArgument> build_arguments(const std::string& script, const FileChoices& choices)
{
    std::vector<CommandArgument> args = {{"-NoProfile"}, {"-NonInteractive"}, {"-ExecutionPolicy"}, {"Bypass"},
                                         {"-File"},      {script, true},      {"-NoUi"}};
    for (const ChoiceSpec& spec : choice_specs) {
        const std::string& path = choices.*spec.field;
        if (spec.optional && path.empty()) continue;
        args.push_back({spec.script_switch});
        args.push_back({path, true});
    }
    return args;
}

std::string start_failure_text(const ChildStart& started)
{
    if (started.pipe_failed) return tr(TextId::pipe_failed);
    constexpr uint32_t not_found = 2; // ENOENT and ERROR_FILE_NOT_FOUND alike
    if (started.error_code == not_found)
        return tr_format(powershell_on_path() ? TextId::powershell_not_on_path : TextId::powershell_not_found,
                         {powershell_program()});
    return tr_format(TextId::powershell_failed, {std::to_string(started.error_code)});
}

std::string take_build_lock(const std::string& lock_path, TreeLock** lock)
{
    TreeLockTake taken = TreeLockTake::Unusable;
    uint32_t error = 0;
    *lock = take_tree_lock(lock_path, &taken, &error);
    if (taken == TreeLockTake::Held) return tr(TextId::build_still_running);
    if (*lock == nullptr) return tr_format(TextId::build_lock_failed, {std::to_string(error)});
    return {};
}

std::string build_mark(const std::string& events_path)
{
    return std::string(events_variable) + "=" + events_path;
}

namespace {

void look_on_thread(std::shared_ptr<HolderLook> look, std::string lock_path, std::string mark, bool end_first)
{
    bool ended_some = false;
    if (end_first) {
        std::vector<TreeHolder> found;
        {
            const std::lock_guard hold(look->lock);
            found = look->found;
        }
        for (const TreeHolder& holder : found) ended_some = end_tree_holder(holder) || ended_some;
        // What was ended is gone a moment later; the look after it should not find it dying.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::vector<TreeHolder> found = find_tree_holders(lock_path, mark);
    const std::lock_guard hold(look->lock);
    look->found = std::move(found);
    look->ended_some = ended_some;
    look->done = true;
}

void start_look(BuildRun& run, const std::string& lock_path, const std::string& events_path, bool end_first)
{
    auto look = std::make_shared<HolderLook>();
    if (end_first && run.holders) {
        const std::lock_guard hold(run.holders->lock);
        if (!run.holders->done) return; // one look at a time
        look->found = run.holders->found;
    }
    run.holders = look;
    try {
        std::thread(look_on_thread, look, lock_path, build_mark(events_path), end_first).detach();
    } catch (const std::system_error&) {
        const std::lock_guard hold(look->lock);
        look->done = true; // nothing found: the refusal says what it always said
    }
}

} // namespace

void look_for_build_holders(BuildRun& run, const std::string& lock_path, const std::string& events_path)
{
    start_look(run, lock_path, events_path, false);
}

void end_build_holders(BuildRun& run, const std::string& lock_path, const std::string& events_path)
{
    start_look(run, lock_path, events_path, true);
}

void look_for_earlier_build(BuildRun& run, const std::string& events_path, double now)
{
    auto look = std::make_shared<HolderLook>();
    run.earlier = look;
    run.earlier_at = now;
    try {
        std::thread(look_on_thread, look, std::string(), build_mark(events_path), false).detach();
    } catch (const std::system_error&) {
        const std::lock_guard hold(look->lock);
        look->done = true;
    }
}

bool earlier_build_looked(const BuildRun& run)
{
    if (!run.earlier) return false;
    const std::lock_guard hold(run.earlier->lock);
    return run.earlier->done;
}

std::vector<TreeHolder> earlier_build_processes(const BuildRun& run)
{
    if (!run.earlier) return {};
    const std::lock_guard hold(run.earlier->lock);
    return run.earlier->done ? run.earlier->found : std::vector<TreeHolder>{};
}

std::string build_holders_text(const BuildRun& run, bool* offer_end)
{
    *offer_end = false;
    if (!run.holders) return {};
    const std::lock_guard hold(run.holders->lock);
    if (!run.holders->done) return {};
    if (!run.holders->found.empty()) {
        *offer_end = true;
        return tr_format(TextId::build_still_running_by, {tree_holders_text(run.holders->found)});
    }
    return run.holders->ended_some ? tr(TextId::build_holders_ended) : std::string();
}

std::string start_build_process(BuildRun& run, const BuildLaunch& build)
{
    ChildLaunch launch;
    launch.tree_lock = build.lock; // the tree holds it from here on
    launch.program = powershell_program();
    const std::vector<CommandArgument> args = build_arguments(build.script, build.choices);
    launch.args = argument_texts(args);
    launch.command_line = windows_command_line(launch.program, args); // each path in quotes, as the script expects
    launch.working_folder = build.setup_folder;
    // Only the build gets the variable; our own environment (and so a game started later) stays as it was.
    launch.environment = {{events_variable, build.events_path}};
    // Every process of the build inherits it, also one that drops the lock and the output: it tells them apart.
    launch.tree_mark = build_mark(build.events_path);
    launch.output = ChildStream::Pipe;
    launch.error_joins_output = true;
    launch.own_tree = true;
    launch.end_tree_on_release = true; // the job kills whatever is left when it is closed
    launch.new_console = true;
    launch.window = ChildWindow::MinimizedNoActivate;
    const ChildStart started = start_child(launch);
    if (started.process == nullptr) return start_failure_text(started);
    if (started.output == nullptr) { // cannot happen with a pipe asked for, but never run blind
        kill_child_tree(started.process);
        release_child(started.process);
        return tr(TextId::pipe_failed);
    }
    finish_reader(run);
    run = BuildRun{};
    run.process = started.process;
    run.lock_path = build.lock_path;
    run.running = true;
    run.reader = std::thread(read_build_output, ReaderArgs{run.output, started.output, build.log_path});
    return {};
}

// The log as far as it could be written; after a failure the output is still read to its end, so the build never
// blocks on a full pipe.
void note_log_failure(BuildOutput& output, uint32_t error)
{
    const std::lock_guard lock(output.output_lock);
    output.log.complete = false;
    output.log.error = error;
}

void read_build_output(ReaderArgs args)
{
    uint32_t error = 0;
    FileWriter* log = open_file_writer(args.log_path, &error); // truncated: each run has its own log
    if (log == nullptr) {
        const std::lock_guard lock(args.output->output_lock);
        args.output->log.created = false;
        args.output->log.complete = false;
        args.output->log.error = error;
    }
    // The line being read; the log gets every byte, but only the start of a long line is kept.
    std::string pending;
    pending.reserve(kept_line_limit + 1);
    std::vector<char> buffer(read_chunk);
    for (;;) {
        const std::ptrdiff_t got = read_child_pipe(args.pipe, buffer.data(), buffer.size(), -1);
        if (got <= 0) break;
        if (log != nullptr) {
            if (write_file_writer(log, buffer.data(), static_cast<std::size_t>(got), &error)) {
                const std::lock_guard lock(args.output->output_lock);
                args.output->log.written += static_cast<uint64_t>(got);
            } else {
                note_log_failure(*args.output, error);
                close_file_writer(log); // what it holds stays; nothing more is tried
                log = nullptr;
            }
        }
        const char* cursor = buffer.data();
        const char* const end = cursor + got;
        std::unique_lock<std::mutex> lock(args.output->output_lock, std::defer_lock);
        while (cursor < end) {
            const char* line_feed = static_cast<const char*>(std::memchr(cursor, '\n', end - cursor));
            const char* stop = line_feed != nullptr ? line_feed : end;
            // One byte past the limit tells a cut line from one of exactly the limit.
            const std::size_t room = kept_line_limit + 1 - std::min(pending.size(), kept_line_limit + 1);
            pending.append(cursor, std::min(room, static_cast<std::size_t>(stop - cursor)));
            if (line_feed == nullptr) break;
            if (!lock.owns_lock()) lock.lock();
            keep_line(*args.output, pending);
            pending.clear();
            cursor = line_feed + 1;
        }
    }
    if (!pending.empty()) { // the last line, ended by the end of the output instead of a line feed
        const std::lock_guard lock(args.output->output_lock);
        keep_line(*args.output, pending);
    }
    close_file_writer(log);
    close_child_pipe(args.pipe);
    args.output->finished = true;
}

bool see_build_end(BuildRun& run, double now)
{
    if (!run.running) return false;
    if (const std::optional<int> code = child_exit_code(run.process)) {
        run.exit_code = static_cast<uint32_t>(*code);
    } else if (child_lost(run.process)) {
        run.lost = true;
    } else if (!(run.stopping && child_tree_ended(run.process))) { // cancelled and gone without a word
        return false;
    }
    run.running = false;
    run.end_seen_at = now;
    // The build is over: whatever it left running (a compiler server, a helper) must not keep the output open.
    kill_child_tree(run.process);
    return true;
}

bool settle_build(BuildRun& run, double now)
{
    if (run.running || (run.process == nullptr && !run.reader.joinable())) return false; // no run to settle
    if (!run.tree_gone) {
        run.tree_gone = run.process == nullptr || child_tree_ended(run.process);
        if (!run.tree_gone && now - run.end_seen_at < tree_end_limit) return false;
        run.leftovers = !run.tree_gone;
    }
    if (!run.reader.joinable()) return true;
    if (!run.output->finished) {
        if (now - run.end_seen_at < output_close_grace) return false; // never block a frame on the join
        run.reader.detach();
    } else {
        run.reader.join();
    }
    return true;
}

void kill_build(BuildRun& run)
{
    if (run.process == nullptr || !run.running) return;
    run.stopping = true;
    kill_child_tree(run.process);
}

bool build_ending(const BuildRun& run)
{
    return run.stopping || (!run.running && run.process != nullptr);
}

bool build_leftovers_running(BuildRun& run)
{
    // The tree's own look also finds what dropped the lock; it never blocks.
    if (run.leftovers && !tree_lock_held(run.lock_path) && (run.process == nullptr || child_tree_ended(run.process)))
        run.leftovers = false;
    return run.leftovers;
}

void close_build_handles(BuildRun& run)
{
    if (run.process != nullptr && run.running) kill_child_tree(run.process);
    finish_reader(run);
    release_child(run.process); // asks whatever of the tree still runs to end
    run.process = nullptr;
    const std::lock_guard lock(run.output->output_lock);
    run.output->recent_output.clear();
}

std::string build_log_note(const BuildRun& run)
{
    const std::lock_guard lock(run.output->output_lock);
    const LogOutcome& log = run.output->log;
    if (log.complete) return {};
    if (!log.created) return tr_format(TextId::log_not_created, {std::to_string(log.error)});
    if (is_disk_full(log.error)) return tr_format(TextId::log_incomplete_full, {size_text(log.written)});
    return tr_format(TextId::log_incomplete_error, {size_text(log.written), std::to_string(log.error)});
}

std::vector<std::string> last_output_lines(const BuildRun& run, std::size_t count)
{
    const std::shared_ptr<BuildOutput> output = run.output;
    if (!output) return {};
    const std::lock_guard lock(output->output_lock);
    const std::size_t kept = output->recent_output.size();
    const std::size_t first = kept > count ? kept - count : 0;
    return {output->recent_output.begin() + static_cast<std::ptrdiff_t>(first), output->recent_output.end()};
}

std::string last_meaningful_line(const std::deque<std::string>& lines)
{
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->find_first_not_of(" \t") != std::string::npos) return *line;
    return {};
}

std::string last_meaningful_output(const BuildRun& run)
{
    const std::lock_guard lock(run.output->output_lock);
    return last_meaningful_line(run.output->recent_output);
}
