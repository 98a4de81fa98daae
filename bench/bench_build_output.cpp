// The build runner's output copy against cat: cft-fake-build (as "pwsh") prints 200 MB as fast as it can; the
// runner's reader thread copies it into the build log while the main thread polls as the frame loop does (every
// 33 ms). In the same run, the same producer is piped through cat into a file. Reports both throughputs, their ratio
// and the main thread's CPU time per second of the copy, beside the same poll loop with no build running.
//
//   bench_build_output <cft-fake-build> [megabytes] [nolf]   (POSIX; files go to $CFT_BENCH_DIR or the temp folder)
//
// With nolf the output is one endless line (no line feed at all); the peak resident memory of this process is
// reported at the end either way. It fails unless the build started, ended as a good build and both sides copied
// every byte.

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "bench_failure.hpp"
#include "bench_size.hpp"
#include "game_files.hpp"
#include "peak_memory.hpp"
#include "process_helpers.hpp"
#include "ready_choices.hpp"
#include "test_files.hpp"
#include "setup/build_flow.hpp"
#include "setup/setup_mode.hpp"
#include "setup/startup.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

constexpr const char* program = "bench_build_output";
constexpr int frame_ms = 33;
constexpr double end_limit_seconds = 600.0; // far beyond any copy; a build that never ends fails the run

double wall_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double thread_cpu_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The poll loop alone, for as long as given: CPU seconds per wall second.
double idle_poll_cost(SetupState& state, double seconds)
{
    const double wall_start = wall_seconds();
    const double cpu_start = thread_cpu_seconds();
    while (wall_seconds() - wall_start < seconds) {
        poll_build_at(state, wall_seconds());
        std::this_thread::sleep_for(std::chrono::milliseconds(frame_ms));
    }
    return (thread_cpu_seconds() - cpu_start) / (wall_seconds() - wall_start);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <cft-fake-build> [megabytes] [nolf]\n", argv[0]);
        return 2;
    }
    const std::string fake_build = fs::absolute(argv[1]).string();
    const long long megabytes = argc > 2 ? std::atoll(argv[2]) : 200;
    if (megabytes <= 0) return bench_failed(program, "megabytes must be a whole number of 1 or more");
    const long long bytes = megabytes * 1024 * 1024;
    const bool no_line_feed = argc > 3 && std::string(argv[3]) == "nolf";
    const char* dir = std::getenv("CFT_BENCH_DIR");
    const fs::path root = (dir != nullptr ? fs::path(dir) : fs::temp_directory_path()) / "cft-bench-output";
    fs::remove_all(root);
    const auto failed = [&](const std::string& why) {
        fs::remove_all(root);
        return bench_failed(program, why);
    };
    fs::create_directories(root / "bin");
    fs::create_symlink(fake_build, root / "bin" / "pwsh");
    write_file(root / "setup" / "gerar-cft.ps1", "# build\n");
    write_file(root / "scenario.txt",
               std::string("start\n") + (no_line_feed ? "flood-nolf " : "flood ") + std::to_string(bytes) +
                   "\ndone\nexit 0\n");
    const char* path = std::getenv("PATH");
    set_environment("PATH", (root / "bin").string() + ":" + (path ? path : ""));
    set_environment("CFT_FAKE_SCENARIO", (root / "scenario.txt").string());

    SetupState state;
    SetupLaunch launch;
    launch.program_folder = (root / "setup").string();
    launch.local_app_data = (root / "data").string();
    std::string message;
    if (!init_setup_with(state, launch, message)) return failed("setup did not start: " + message);
    state.choices = write_ready_choices(root / "games");

    const double idle_cost = idle_poll_cost(state, bench_size(2.0, 0.2));

    // Ours: the runner's reader thread into the build log.
    const double ours_start = wall_seconds();
    const double cpu_start = thread_cpu_seconds();
    start_build(state);
    if (state.view.screen != SetupScreen::Building)
        return failed("the build did not start: " +
                      (state.notice.text.empty() ? "setup gave no reason" : state.notice.text));
    // A watcher notes when the reader has copied the last byte; the frame loop only sees it at its next poll.
    std::atomic<double> copied_at{0.0};
    std::atomic<bool> given_up{false};
    std::thread watcher([&, output = state.run.output] {
        while (!output->finished && !given_up) std::this_thread::sleep_for(std::chrono::microseconds(500));
        if (output->finished) copied_at = wall_seconds();
    });
    while (state.view.screen == SetupScreen::Building && wall_seconds() - ours_start < end_limit_seconds) {
        poll_build_at(state, wall_seconds());
        std::this_thread::sleep_for(std::chrono::milliseconds(frame_ms));
    }
    const double judged_seconds = wall_seconds() - ours_start;
    given_up = true;
    watcher.join();
    const double copy_cost = (thread_cpu_seconds() - cpu_start) / judged_seconds;
    if (state.view.screen == SetupScreen::Building) {
        setup_shutdown(state);
        return failed("the build did not end within " + std::to_string(static_cast<int>(end_limit_seconds)) + " s");
    }
    if (state.view.screen != SetupScreen::Ready)
        return failed("the build ended as no good build: " + state.follower.model.error_text);
    if (copied_at.load() <= 0.0) return failed("the output was never read to its end");
    const double ours_seconds = copied_at.load() - ours_start;
    std::error_code error;
    const auto log_size = static_cast<long long>(fs::file_size(state.places.log_path, error));
    close_build_handles(state.run);
    if (error || log_size != bytes)
        return failed("the build log holds " + (error ? error.message() : std::to_string(log_size) + " bytes") +
                      ", not the " + std::to_string(bytes) + " bytes printed");

    // cat: the same producer through a pipe into a file.
    const std::string command = "CFT_EVENTS='" + (root / "cat-events.jsonl").string() + "' '" + fake_build +
                                "' | cat > '" + (root / "cat-output.txt").string() + "'";
    const double cat_start = wall_seconds();
    if (std::system(command.c_str()) != 0) return failed("the producer piped through cat failed: " + command);
    const double cat_seconds = wall_seconds() - cat_start;
    const auto cat_size = static_cast<long long>(fs::file_size(root / "cat-output.txt", error));
    if (error || cat_size != bytes)
        return failed("cat wrote " + (error ? error.message() : std::to_string(cat_size) + " bytes") + ", not " +
                      std::to_string(bytes));

    const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
    std::printf("output copied:        %lld bytes (cat: %lld)\n", log_size, cat_size);
    std::printf("reader thread to log: %.2f s, %.0f MB/s (judged %.2f s after the start, polling every %d ms)\n",
                ours_seconds, mb / ours_seconds, judged_seconds, frame_ms);
    std::printf("cat through a pipe:   %.2f s, %.0f MB/s\n", cat_seconds, mb / cat_seconds);
    std::printf("throughput ratio:     %.2fx of cat\n", cat_seconds / ours_seconds);
    std::printf("main thread CPU:      %.3f%% of a core while copying, %.3f%% idle, %.3f%% more\n", copy_cost * 100,
                idle_cost * 100, (copy_cost - idle_cost) * 100);
    std::printf("peak resident memory: %.1f MiB (this process: the copy, the kept lines, the poll loop)\n",
                peak_resident_mib());
    fs::remove_all(root);
    return 0;
}
