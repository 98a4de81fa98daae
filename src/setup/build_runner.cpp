#include "setup/build_runner.hpp"

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include <filesystem>
#include <system_error>

#include "platform/child_process.hpp"
#include "platform/file_writer.hpp"
#include "platform/powershell.hpp"
#include "platform/utf8_path.hpp"
#include "setup/setup_init.hpp"
#include "setup/setup_state.hpp"

namespace {

constexpr std::size_t read_chunk = 4096;
constexpr int shutdown_reader_wait_ms = 1000;

constexpr const char* script_name = "gerar-cft.ps1";
constexpr const char* events_variable = "CFT_EVENTS";
constexpr const char* powershell_switches = "-NoProfile -NonInteractive -ExecutionPolicy Bypass -File ";

void prepare_events_file(const std::string& events_path)
{
    const std::filesystem::path events = path_from_utf8(events_path);
    std::error_code error;
    if (events.has_parent_path()) std::filesystem::create_directories(events.parent_path(), error);
    if (SDL_IOStream* file = SDL_IOFromFile(events_path.c_str(), "wb")) SDL_CloseIO(file);
}

// Joins the reader when it has finished, or, past the limit, leaves it to end on its own (it owns what it uses).
void finish_reader(BuildRun& build, int wait_ms)
{
    if (!build.reader.joinable()) return;
    for (int waited = 0; !build.output->finished && waited < wait_ms; waited += 10) SDL_Delay(10);
    if (build.output->finished)
        build.reader.join();
    else
        build.reader.detach();
}

} // namespace

std::string quote_arg(const std::string& path)
{
    std::size_t trailing = 0;
    while (trailing < path.size() && path[path.size() - 1 - trailing] == '\\') ++trailing;
    return "\"" + path + std::string(trailing, '\\') + "\"";
}

std::string build_command_line(const std::string& powershell, const std::string& script, const FileChoices& choices)
{
    std::string line = "\"" + powershell + "\" " + powershell_switches + quote_arg(script);
    line += " -NoUi -BaseNsp " + quote_arg(choices.base);
    line += " -UpdateNsp " + quote_arg(choices.update);
    line += " -Keys " + quote_arg(choices.keys);
    if (!choices.dlc_dir.empty()) line += " -DlcDir " + quote_arg(choices.dlc_dir);
    return line;
}

std::vector<std::string> build_arguments(const std::string& script, const FileChoices& choices)
{
    std::vector<std::string> args = {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-File", script,
                                     "-NoUi", "-BaseNsp", choices.base, "-UpdateNsp", choices.update, "-Keys",
                                     choices.keys};
    if (!choices.dlc_dir.empty()) args.insert(args.end(), {"-DlcDir", choices.dlc_dir});
    return args;
}

void start_build(SetupState& state)
{
    close_build_handles(state);
    state.message.clear();
    prepare_events_file(state.events_path);
    state.reader.read_offset = 0;
    state.reader.pending_bytes.clear();
    state.model = make_setup_model();
    SDL_RemovePath(state.built_record_path.c_str());

    const std::string script = setup_path(state, script_name);
    ChildLaunch launch;
    launch.program = powershell_program();
    launch.args = build_arguments(script, state.choices);
    launch.command_line = build_command_line(launch.program, script, state.choices);
    launch.working_folder = state.setup_folder;
    // Only the build gets the variable; our own environment (and so a game started later) stays as it was.
    launch.environment = {{events_variable, state.events_path}};
    launch.output = ChildStream::Pipe;
    launch.error_joins_output = true;
    launch.own_tree = true;
    launch.end_tree_on_release = true; // the job kills whatever is left when it is closed
    launch.new_console = true;
    launch.window = ChildWindow::MinimizedNoActivate;
    const ChildStart started = start_child(launch);
    if (started.process == nullptr) {
        state.message = "Could not start PowerShell (error " + std::to_string(started.error_code) + ").";
        return;
    }
    if (started.output == nullptr) { // cannot happen with a pipe asked for, but never run blind
        kill_child_tree(started.process);
        release_child(started.process);
        state.message = pipe_failed_text;
        return;
    }
    state.build.process = started.process;
    state.running.exchange(true);
    state.build.output = std::make_shared<BuildOutput>();
    state.build.reader = std::thread(read_build_output, ReaderArgs{state.build.output, started.output, state.log_path});
    state.screen = SetupScreen::Building;
    state.focus_primary = true;
}

void read_build_output(ReaderArgs args)
{
    FileWriter* log = open_file_writer(args.log_path); // truncated: each run has its own log
    std::string pending;
    char buffer[read_chunk];
    for (;;) {
        const std::ptrdiff_t got = read_child_pipe(args.pipe, buffer, sizeof buffer, -1);
        if (got <= 0) break;
        if (log != nullptr) write_file_writer(log, buffer, static_cast<std::size_t>(got));
        // Only the new bytes can hold a line feed that ends a line.
        const std::size_t searched_from = pending.size();
        pending.append(buffer, static_cast<std::size_t>(got));
        if (pending.find('\n', searched_from) == std::string::npos) continue;
        const std::lock_guard lock(args.output->output_lock);
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            std::size_t length = end - start;
            if (length > 0 && pending[end - 1] == '\r') --length;
            args.output->recent_output.emplace_back(pending, start, length);
            if (args.output->recent_output.size() > recent_output_limit) args.output->recent_output.pop_front();
        }
        pending.erase(0, start);
    }
    close_file_writer(log);
    close_child_pipe(args.pipe);
    args.output->finished = true;
}

bool poll_build_at(SetupState& state, double now)
{
    if (now < state.next_poll) return false;
    state.next_poll = now + build_poll_interval;
    refresh(state.reader, state.model);
    BuildRun& build = state.build;
    if (state.running) {
        const std::optional<int> code = child_exit_code(build.process);
        if (!code) return false;
        state.exit_code = static_cast<uint32_t>(*code);
        state.running.exchange(false);
        build.end_seen_at = now;
        // The build is over: whatever it left running (a compiler server, a helper) must not keep the output open.
        kill_child_tree(build.process);
    }
    if (state.screen != SetupScreen::Building || !build.reader.joinable()) return false;
    if (!build.output->finished) {
        if (now - build.end_seen_at < output_close_grace) return false; // never block a frame on the join
        build.reader.detach();
    } else {
        build.reader.join();
    }
    refresh(state.reader, state.model); // the script's last events

    if (state.model.state == BuildState::Done && state.exit_code == 0) {
        write_ini(state.built_record_path, {{built_key, build_signature(state.release, state.choices)}});
        state.screen = SetupScreen::Ready;
    } else {
        state.screen = SetupScreen::Stopped;
        if (state.model.state != BuildState::Failed) {
            state.model.state = BuildState::Failed;
            if (state.model.error_text.empty()) {
                const std::lock_guard lock(build.output->output_lock);
                state.model.error_text = last_meaningful_line(build.output->recent_output);
            }
        }
    }
    state.focus_primary = true;
    return true;
}

void poll_build(SetupState& state, SDL_Window* window, double now)
{
    if (poll_build_at(state, now) && window != nullptr) SDL_FlashWindow(window, SDL_FLASH_UNTIL_FOCUSED);
}

void cancel_build(SetupState& state)
{
    if (state.build.process != nullptr) kill_child_tree(state.build.process);
    // Events written before the kill but not read yet (a start event resets the model) must not undo the reason.
    refresh(state.reader, state.model);
    state.model.error_text = cancelled_text;
}

bool is_building(const SetupState& state)
{
    return state.screen == SetupScreen::Building;
}

void close_build_handles(SetupState& state)
{
    BuildRun& build = state.build;
    if (build.process != nullptr && state.running) kill_child_tree(build.process);
    finish_reader(build, shutdown_reader_wait_ms);
    release_child(build.process); // ends whatever of the tree still runs
    build.process = nullptr;
    const std::lock_guard lock(build.output->output_lock);
    build.output->recent_output.clear();
}

std::string last_meaningful_line(const std::deque<std::string>& lines)
{
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->find_first_not_of(" \t") != std::string::npos) return *line;
    return {};
}
