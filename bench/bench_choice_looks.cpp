// The window's longest turn while the files screen follows the chosen files: a DLC folder of 3,000 packages of which
// one changes every look, and (with the look run beside the window) a share that takes a second to answer each look.
// The main thread turns as the frame loop does (every 16 ms) and each setup_update is timed: the longest is the
// longest frame gap the looks cause. The DLC count after the turns shows that the looks went on meanwhile.
//
//   bench_choice_looks [packages] [seconds]   (files go to $CFT_BENCH_DIR or the temp folder)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "game_files.hpp"
#include "setup/choice_updates.hpp"
#include "setup/setup_mode.hpp"
#include "setup/setup_state.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

constexpr auto frame_time = std::chrono::milliseconds(16);
using Clock = std::chrono::steady_clock;

fs::path bench_folder()
{
    const char* dir = std::getenv("CFT_BENCH_DIR");
    return (dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::temp_directory_path()) / "cft-bench-choice-looks";
}

struct Turns {
    double longest_ms = 0.0;
    int turns = 0;
};

void prepare(SetupState& state, const fs::path& root, int packages)
{
    fs::remove_all(root);
    write_package(root / "dump" / "base.nsp", us_base);
    write_package(root / "dump" / "update.nsp", us_update);
    write_keys(root / "dump" / "prod.keys");
    for (int i = 0; i < packages; ++i)
        write_package(root / "dlc" / ("dlc " + std::to_string(i) + ".nsp"), us_dlc + static_cast<uint64_t>(i % 4096));
    fs::create_directories(root / "setup");
    state.places = setup_places_in(utf8(root / "setup"), utf8(root / "data"));
    state.place_system.disk_space = [](const std::string&) { return std::optional<DiskSpace>(); };
    state.choices = {utf8(root / "dump" / "base.nsp"), utf8(root / "dump" / "update.nsp"),
                     utf8(root / "dump" / "prod.keys"), utf8(root / "dlc")};
    judge_choices(state); // as start-up does before the window shows
}

// Turns for seconds; every change_every seconds one DLC package is rewritten (a new time: a copy that goes on).
Turns run_turns(SetupState& state, const fs::path& root, double seconds, double change_every)
{
    Turns turns;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto next_change = Clock::now() + std::chrono::duration<double>(change_every);
    int changed = 0;
    while (Clock::now() < end) {
        if (change_every > 0.0 && Clock::now() >= next_change) {
            const fs::path package = root / "dlc" / ("dlc " + std::to_string(changed++) + ".nsp");
            fs::last_write_time(package, fs::last_write_time(package) + std::chrono::seconds(10));
            next_change += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(change_every));
        }
        const auto started = Clock::now();
        setup_update(state, nullptr, WindowInput{});
        turns.longest_ms =
            std::max(turns.longest_ms, std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        ++turns.turns;
        std::this_thread::sleep_for(frame_time);
    }
    return turns;
}

void print(const char* what, const Turns& turns)
{
    std::printf("%-58s longest turn %8.1f ms  (%d turns)\n", what, turns.longest_ms, turns.turns);
}

// A figure of turns in which the looks did not do their work measures nothing.
bool failed(const char* why)
{
    std::fprintf(stderr, "FAILED: %s\n", why);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int packages = argc > 1 ? std::atoi(argv[1]) : 3000;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 9.0;
    if (packages < 1 || seconds < 1.6) {
        std::fprintf(stderr, "usage: bench_choice_looks [packages >= 1] [seconds >= 1.6]\n");
        return 2;
    }
    const fs::path root = bench_folder();
    bool fault = false;
    {
        SetupState state;
        prepare(state, root, packages);
        std::printf("DLC folder of %d packages, %d counted\n", packages, state.evaluation.dlcs.dlc_count);
        if (state.evaluation.dlcs.dlc_count != packages) fault = failed("the DLC folder's packages were not all counted");
        print("nothing changes", run_turns(state, root, seconds / 3, 0.0));
        const uint64_t looks_before = state.looks.run.taken;
        print("one DLC package changes every 1.5 s", run_turns(state, root, seconds, 1.5));
        std::printf("%-58s %d counted\n", "", state.evaluation.dlcs.dlc_count);
        if (state.looks.run.taken == looks_before) fault = failed("no look answered while the DLC packages changed");
        if (state.evaluation.dlcs.dlc_count != packages) fault = failed("a changed DLC package was lost from the count");
    }
    {
        // Each look held for a second before it reads, as a share that is slow to answer would hold it.
        SetupState state;
        prepare(state, root, 10);
        state.looks.run.work = [](const LookRequest& request, std::atomic<int32_t>& reading) {
            reading = 0;
            std::this_thread::sleep_for(std::chrono::seconds(1));
            return look_at_choices(request, reading);
        };
        state.files_looked_at = -1e9;
        print("each look held 1.0 s by the file system", run_turns(state, root, seconds, 0.0));
        std::printf("%-58s %llu looks answered\n", "", static_cast<unsigned long long>(state.looks.run.taken));
        if (state.looks.run.taken == 0) fault = failed("no held look answered");
    }
    fs::remove_all(root);
    return fault ? 1 : 0;
}
