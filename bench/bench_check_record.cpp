// The record of checked files (checked-files.txt) when it has grown large: setup's start with it (the time of
// init_setup_with and the peak resident memory of the process) and the end of a check (the time the window's own
// thread spends in the turn that takes the check's result, and how long until the record on disk holds it).
// Each case runs in a fresh process of its own, so that its peak memory is its own. A case whose setup did not start,
// whose check did not end matching, or whose record never came to hold the result fails the run.
//
//   bench_check_record [megabytes, default 100]   (POSIX; files go to $CFT_BENCH_DIR or the temp folder)

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench_failure.hpp"
#include "bench_size.hpp"
#include "game_files.hpp"
#include "peak_memory.hpp"
#include "setup/check_flow.hpp"
#include "setup/setup_state.hpp"
#include "setup/startup.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

constexpr const char* program = "bench_check_record";
constexpr int wait_limit_ms = 60000; // for the check's end and the record's write; reaching it fails the case

double now_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A setup folder and a data folder under root; the record is filled to megabytes with results of other files, one
// line each, as years of checks of other dumps would leave it.
void make_place(const fs::path& root, long long megabytes)
{
    fs::create_directories(root / "setup");
    write_file(root / "setup" / "gerar-cft.ps1", "# build\n");
    write_content_package(root / "dump" / "base.nsp", us_base, {std::string(4u << 20, 'c'), "meta"});
    fs::create_directories(root / "data" / "CFT-Recomp");
    std::ofstream record(root / "data" / "CFT-Recomp" / "checked-files.txt", std::ios::binary | std::ios::trunc);
    const long long bytes = megabytes * 1024 * 1024;
    std::string line;
    for (long long written = 0, n = 0; written < bytes; written += static_cast<long long>(line.size()), ++n) {
        line = std::to_string(8000000000LL + n) + "\t" + std::to_string(1700000000000000000LL + n) +
               "\tmatch\t2\t\t/home/user/old dumps/" + std::to_string(n % 977) + "/package " + std::to_string(n) +
               ".nsp\n";
        record << line;
    }
}

SetupLaunch launch_in(const fs::path& root)
{
    SetupLaunch launch;
    launch.program_folder = (root / "setup").string() + "/";
    launch.local_app_data = (root / "data").string();
    return launch;
}

// One case in this process: prints "<seconds> <peak MiB> [<seconds until the record holds the result>]".
int run_case(const std::string& which, const fs::path& root)
{
    const double start = now_seconds();
    SetupState state;
    std::string message;
    if (!init_setup_with(state, launch_in(root), message))
        return bench_failed(program, "setup did not start: " + message);
    const double started = now_seconds() - start;
    if (which == "start") {
        std::printf("%.4f %.1f\n", started, peak_resident_mib());
        return 0;
    }
    const std::string base = (root / "dump" / "base.nsp").string();
    state.choices.base = base;
    evaluate_choices(state.evaluation, state.choices); // judged, as by the window's look
    start_content_check(state, 0.0);
    FilesCheck& run = state.checks.run;
    if (run.packages.empty()) return bench_failed(program, "the check did not start");
    for (int i = 0; i < wait_limit_ms && run.work->finished.load() < run.packages.size(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (run.work->finished.load() < run.packages.size()) return bench_failed(program, "the check did not end");

    const std::optional<FileStamp> before = stamp_of(state.places.check_record_path);
    const double turn_start = now_seconds();
    const bool ended = poll_content_check(state); // the window's turn that takes the result
    const double turn = now_seconds() - turn_start;
    if (!ended) return bench_failed(program, "the turn after the check's end did not take its result");
    double recorded = -1.0;
    for (int i = 0; i < wait_limit_ms; ++i) { // the record is written beside the window, or already was
        if (stamp_of(state.places.check_record_path) != before) {
            recorded = now_seconds() - turn_start;
            break;
        }
        poll_content_check(state);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (recorded < 0) return bench_failed(program, "the record was never written");
    finish_content_checks(state);
    // The newest result first, as the next start reads it: the base package, matching.
    const std::string record = fixtures::read_text(state.places.check_record_path);
    const std::size_t first_line_end = record.find('\n');
    const std::string first_line = record.substr(0, first_line_end);
    if (first_line.find("\tmatch\t") == std::string::npos || first_line.find(base) == std::string::npos)
        return bench_failed(program, "the record does not begin with the base package's match: " + first_line);
    std::printf("%.4f %.1f %.4f\n", turn, peak_resident_mib(), recorded);
    return 0;
}

// Runs one case in a child process of this program and returns what it printed.
std::string in_child(const char* self, const std::string& which, const fs::path& root)
{
    const std::string command = "'" + std::string(self) + "' --case " + which + " '" + root.string() + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "failed";
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    const int status = pclose(pipe);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "failed";
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--case") return run_case(argv[2], argv[3]);
    const long long megabytes = argc > 1 ? std::atoll(argv[1]) : 100;
    const char* bench_dir = std::getenv("CFT_BENCH_DIR");
    const fs::path root = fs::path(bench_dir != nullptr ? bench_dir : fs::temp_directory_path().string()) /
                          ("cft-bench-record-" + std::to_string(getpid()));
    const fs::path empty = root / "without";
    const fs::path large = root / "with";
    make_place(empty, 0);
    make_place(large, megabytes);
    std::printf("record of %lld MB (%s)\n", megabytes, large.string().c_str());

    const int runs = bench_size(3, 1);
    int failures = 0;
    const auto shown = [&](const std::string& result) {
        if (result == "failed") ++failures;
        return result;
    };
    for (int run = 0; run < runs; ++run) {
        std::printf("run %d\n", run + 1);
        std::printf("  start, no record:        seconds, peak MiB: %s\n",
                    shown(in_child(argv[0], "start", empty)).c_str());
        std::printf("  start, large record:     seconds, peak MiB: %s\n",
                    shown(in_child(argv[0], "start", large)).c_str());
        // Each end of a check rewrites the record: a fresh copy of the large one for every run.
        make_place(large, megabytes);
        std::printf("  end of check, large:     window's turn s, peak MiB, record written after s: %s\n",
                    shown(in_child(argv[0], "check", large)).c_str());
    }
    std::error_code error;
    fs::remove_all(root, error);
    if (failures > 0) return bench_failed(program, std::to_string(failures) + " case(s) failed (their reasons above)");
    return 0;
}
