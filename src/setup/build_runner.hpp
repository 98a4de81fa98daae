#pragma once
// Running the build script under PowerShell: the start, the copy of its output into the build log, the end judged
// from the exit code and the events, Cancel, and the clean-up at exit.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "setup/settings.hpp"

struct ChildProcess;
struct ChildPipe;
struct SDL_Window;
struct SetupState;

inline constexpr std::size_t recent_output_limit = 200;
inline constexpr double build_poll_interval = 0.25;
// After PowerShell has ended and its leftovers were ended, how long the output may take to close before the run is
// judged without waiting for the rest of it.
inline constexpr double output_close_grace = 2.0;

inline constexpr const char* cancelled_text = "Cancelled. Building again continues where it stopped.";
inline constexpr const char* pipe_failed_text = "Could not start the build (pipe).";

// What the reader thread shares with the main thread. Each run has its own, so a reader that had to be left behind
// can never write into a later run's output.
struct BuildOutput {
    std::mutex output_lock;                // guards recent_output
    std::deque<std::string> recent_output; // the last complete lines, oldest first
    std::atomic<bool> finished{false};     // the reader saw the end of the output
};

struct BuildRun {
    ChildProcess* process = nullptr; // PowerShell, in a tree (job object, process group) of its own
    std::thread reader;
    std::shared_ptr<BuildOutput> output = std::make_shared<BuildOutput>();
    double end_seen_at = 0.0; // when poll_build saw PowerShell end
};

// Handed to the reader thread, which owns it.
struct ReaderArgs {
    std::shared_ptr<BuildOutput> output;
    ChildPipe* pipe = nullptr;
    std::string log_path;
};

// A path in double quotes for the Windows command line; trailing backslashes are doubled so that the closing quote
// stays a quote (E:\ would otherwise swallow the arguments after it).
std::string quote_arg(const std::string& path);

// The PowerShell command line (Windows) and the same arguments as a list (elsewhere).
std::string build_command_line(const std::string& powershell, const std::string& script, const FileChoices& choices);
std::vector<std::string> build_arguments(const std::string& script, const FileChoices& choices);

// Prepares and starts a run: on success the screen becomes Building; on failure message says why.
void start_build(SetupState& state);

// The reader thread's body: copies the output into the log, keeping the last complete lines.
void read_build_output(ReaderArgs args);

// While Building, every frame: follows the events and judges the end. The clock-free core returns true when the run
// was judged in this call; poll_build also makes the window ask for attention then.
bool poll_build_at(SetupState& state, double now);
void poll_build(SetupState& state, SDL_Window* window, double now);

void cancel_build(SetupState& state);
bool is_building(const SetupState& state);

// Releases the previous run's process, job and reader.
void close_build_handles(SetupState& state);

// The reason shown for a failed run without an error text: the last line with something besides spaces and tabs.
std::string last_meaningful_line(const std::deque<std::string>& lines);
