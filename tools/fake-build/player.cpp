#include "player.hpp"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "events_writer.hpp"
#include "platform.hpp"
#include "platform/child_process.hpp"
#include "platform/process.hpp"

namespace {

// Long enough to outlast any read of the events file by the setup, which holds it only for a moment.
constexpr int append_retry_ms = 5000;

void print_line(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream); // the setup copies the output through a pipe as it comes
}

void pause_seconds(double seconds)
{
    if (!(seconds > 0)) return;
    if (seconds > 1e6) seconds = 1e6; // a tiny CFT_FAKE_SPEED must not overflow the nanoseconds
    SDL_DelayNS(static_cast<Uint64>(seconds * 1e9));
}

void sleep_until_limit()
{
    for (int i = 0; i < sleep_limit_seconds; ++i) SDL_Delay(1000);
}

bool write_event(const PlayContext& context, const Command& command, std::string& error)
{
    std::string line = event_line(command, wall_clock_seconds());
    line += '\n';
    return append_to_file(context.events_path, line, append_retry_ms, error);
}

// Starts a copy or another program with standard input closed; standard error is inherited.
ChildStart start_process(const std::vector<std::string>& args, ChildStream output)
{
    ChildLaunch launch;
    launch.program = args.front();
    launch.args.assign(args.begin() + 1, args.end());
    launch.output = output;
    return start_child(launch);
}

// Reads one line from a child's output pipe, for up to timeout_ms.
std::string read_line(ChildPipe* pipe, int timeout_ms)
{
    std::string line;
    const Uint64 give_up = SDL_GetTicks() + static_cast<Uint64>(timeout_ms);
    while (pipe != nullptr && SDL_GetTicks() < give_up) {
        char c = 0;
        const std::ptrdiff_t got = read_child_pipe(pipe, &c, 1, 50);
        if (got < 0) break; // end of file or a failure
        if (got == 0) continue;
        if (c == '\n') return line;
        if (c != '\r') line += c;
    }
    return line;
}

int spawn_child(const PlayContext& context, bool with_grandchild)
{
    if (context.self_path.empty()) {
        print_line(stderr, "cft-fake-build: cannot find its own executable to start a copy");
        return 2;
    }
    if (!with_grandchild) {
        const ChildStart child = start_process({context.self_path, "--fake-sleeper"}, ChildStream::Inherit);
        if (!child.process) {
            print_line(stderr, "cft-fake-build: cannot start a child (error " + std::to_string(child.error_code) + ")");
            return 2;
        }
        print_line(stdout, "child pid " + std::to_string(child_pid(child.process)));
        release_child(child.process); // forgets the child; it keeps running
        return 0;
    }
    // The middle copy reports its own child's pid through a pipe, so that both pids are printed before the scenario
    // goes on and a test never waits for a line that comes later.
    const ChildStart child =
        start_process({context.self_path, "--fake-sleeper", "--fake-spawn-sleeper"}, ChildStream::Pipe);
    if (!child.process) {
        print_line(stderr, "cft-fake-build: cannot start a child (error " + std::to_string(child.error_code) + ")");
        return 2;
    }
    std::string grandchild = read_line(child.output, 20000);
    const int64_t child_id = child_pid(child.process);
    close_child_pipe(child.output);
    release_child(child.process);
    char* end = nullptr;
    long long grandchild_pid = std::strtoll(grandchild.c_str(), &end, 10);
    if (grandchild.empty() || *end != '\0' || grandchild_pid <= 0) {
        print_line(stderr, "cft-fake-build: the child could not start a grandchild");
        return 2;
    }
    print_line(stdout, "child pid " + std::to_string(child_id));
    print_line(stdout, "grandchild pid " + std::to_string(grandchild_pid));
    return 0;
}

int start_monitor(const PlayContext& context)
{
    // Detached, as a script in its own terminal starts it: the monitor outlives the build and is not part of its
    // process group.
    ChildLaunch launch;
    launch.program = context.monitor_path;
    launch.args = {"--events", context.events_path, "--pid", std::to_string(current_process_id())};
    launch.output = ChildStream::Discard;
    launch.error = ChildStream::Discard;
    uint32_t error = 0;
    int64_t pid = 0;
    if (!start_detached(launch, &error, &pid)) {
        print_line(stderr, "cft-fake-build: cannot start the monitor " + context.monitor_path + " (error " +
                               std::to_string(error) + ")");
        return 2;
    }
    print_line(stdout, "monitor pid " + std::to_string(pid));
    return 0;
}

// A stretch of compile-like progress: one event per `per` units with counts, fraction, time left and unit names.
bool play_units(const PlayContext& context, const Command& command, std::string& error)
{
    const int64_t total = command.total.value_or(1);
    const int64_t per = command.per > 0 ? command.per : 1;
    const int64_t events = (total + per - 1) / per;
    const double pause =
        context.rate > 0 ? 1.0 / context.rate : static_cast<double>(command.every_ms) / 1000.0 / context.speed;
    int64_t done = 0;
    for (int64_t i = 0; i < events; ++i) {
        if (i > 0) pause_seconds(pause);
        Command progress{.kind = CommandKind::Progress};
        progress.id = command.id;
        progress.files.emplace();
        int64_t next = done + per < total ? done + per : total;
        for (int64_t unit = done; unit < next; ++unit) {
            progress.files->push_back(unit_name(unit));
            print_line(stdout, "  CC " + progress.files->back());
        }
        done = next;
        progress.done = done;
        progress.total = total;
        progress.fraction = static_cast<double>(done) / static_cast<double>(total);
        // Our own estimate: the events still to come at the pace kept so far, in whole milliseconds.
        progress.eta = std::round(static_cast<double>(events - 1 - i) * pause * 1000.0) / 1000.0;
        progress.text = "Compiling " + progress.files->back();
        if (!write_event(context, progress, error)) return false;
    }
    return true;
}

// The stand-in game goes where the done event says the game is (else where the script puts it), as the real build
// leaves the game there before it reports done.
bool install_game(const PlayContext& context, const Command& done, std::string& error)
{
    const std::string target = done.play.value_or(context.default_game);
    const std::size_t slash = target.find_last_of("/\\");
    if (slash != std::string::npos && !SDL_CreateDirectory(target.substr(0, slash).c_str())) {
        error = "cannot make the game folder for " + target + ": " + SDL_GetError();
        return false;
    }
    if (!SDL_CopyFile(context.game_path.c_str(), target.c_str()) || !make_runnable(target)) {
        error = "cannot put the game " + context.game_path + " at " + target + ": " + SDL_GetError();
        return false;
    }
    return true;
}

} // namespace

int play_scenario(const std::vector<Command>& commands, const PlayContext& context)
{
    int final_code = 0;
    std::string error;
    for (const Command& command : commands) {
        switch (command.kind) {
        case CommandKind::Start:
        case CommandKind::Step:
        case CommandKind::Progress:
        case CommandKind::Done:
        case CommandKind::Error:
            if (command.kind == CommandKind::Done && !context.game_path.empty() &&
                !install_game(context, command, error)) {
                print_line(stderr, "cft-fake-build: " + error);
                return 2;
            }
            if (!write_event(context, command, error)) {
                print_line(stderr, "cft-fake-build: " + error);
                return 2;
            }
            if (command.kind == CommandKind::Done) final_code = 0;
            if (command.kind == CommandKind::Error) final_code = 1;
            break;
        case CommandKind::Units:
            if (!play_units(context, command, error)) {
                print_line(stderr, "cft-fake-build: " + error);
                return 2;
            }
            break;
        case CommandKind::Raw:
        case CommandKind::RawNoLf: {
            std::string bytes = command.text.value_or("");
            if (command.kind == CommandKind::Raw) bytes += '\n';
            if (!append_to_file(context.events_path, bytes, append_retry_ms, error)) {
                print_line(stderr, "cft-fake-build: " + error);
                return 2;
            }
            break;
        }
        case CommandKind::Print:
            print_line(stdout, command.text.value_or(""));
            break;
        case CommandKind::PrintErr:
            print_line(stderr, command.text.value_or(""));
            break;
        case CommandKind::PrintNoLf: {
            const std::string text = command.text.value_or("");
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
            break;
        }
        case CommandKind::Flood: {
            // As fast as the reader takes it: large writes, bytes exactly as generated.
            set_binary_stdout();
            const std::string text = flood_text(command.bytes);
            constexpr std::size_t chunk = 1 << 20;
            for (std::size_t at = 0; at < text.size(); at += chunk)
                std::fwrite(text.data() + at, 1, std::min(chunk, text.size() - at), stdout);
            std::fflush(stdout);
            break;
        }
        case CommandKind::FloodNoLf: {
            // One endless line: the same letter, never a line feed, written a megabyte at a time.
            set_binary_stdout();
            const std::string chunk(std::size_t{1} << 20, 'x');
            for (int64_t left = command.bytes; left > 0; left -= static_cast<int64_t>(chunk.size()))
                std::fwrite(chunk.data(), 1, static_cast<std::size_t>(std::min<int64_t>(left, chunk.size())), stdout);
            std::fflush(stdout);
            break;
        }
        case CommandKind::Sleep:
            pause_seconds(static_cast<double>(command.ms) / 1000.0 / context.speed);
            break;
        case CommandKind::Crash:
            std::fflush(nullptr);
            std::_Exit(command.code);
        case CommandKind::Exit:
            return command.code;
        case CommandKind::Hang:
            sleep_until_limit();
            print_line(stderr, "cft-fake-build: hang: nobody stopped this build, giving up");
            return 1;
        case CommandKind::SpawnChild:
        case CommandKind::SpawnGrandchild:
            if (int code = spawn_child(context, command.kind == CommandKind::SpawnGrandchild); code != 0) return code;
            break;
        case CommandKind::Monitor:
            if (int code = start_monitor(context); code != 0) return code;
            break;
        }
    }
    return final_code;
}

int run_sleeper(const std::string& self_path, bool spawn_one)
{
    if (spawn_one) {
        ChildStart child;
        if (!self_path.empty()) child = start_process({self_path, "--fake-sleeper"}, ChildStream::Inherit);
        // A pid of 0 tells the parent that this failed.
        print_line(stdout, std::to_string(child_pid(child.process)));
        release_child(child.process);
    }
    sleep_until_limit();
    return 0;
}
