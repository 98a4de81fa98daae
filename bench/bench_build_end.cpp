// The frame loop's longest gap at the end of a build, whatever the tree keeper does: cft-fake-build (as "pwsh") runs
// with a child and a grandchild; then, with the keeper running, stopped (SIGSTOP) or killed (SIGKILL), the build is
// cancelled, ends by itself with a process left holding its output, or setup leaves ("Stop and close"). The main
// thread polls as the frame loop does (every 16 ms) and each call is timed: the longest is the longest frame gap that
// setup itself causes. A number of idle processes stands in for a busy desktop (the end from setup looks at them all).
//
//   bench_build_end <cft-fake-build> [idle processes]   (POSIX; files go to $CFT_BENCH_DIR or the temp folder)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game_files.hpp"
#include "platform/child_process.hpp"
#include "process_helpers.hpp"
#include "setup/build_flow.hpp"
#include "setup/startup.hpp"
#include "setup/setup_mode.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

constexpr int frame_ms = 16;
constexpr double judge_limit_seconds = 60.0;

double wall_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Case {
    const char* what;
    int keeper_signal; // 0: left alone
    const char* scenario;
    enum Action { Cancel, EndsByItself, Leave } action;
};

struct Gaps {
    double longest_ms = 0.0;
    double judged_after_ms = -1.0; // from the action to the end screen; -1: not judged in time
};

Gaps run_case(SetupState& state, const Case& c, const fs::path& scenario_file)
{
    write_file(scenario_file, c.scenario);
    Gaps gaps;
    start_build(state);
    if (state.view.screen != SetupScreen::Building) {
        std::fprintf(stderr, "%s: could not start: %s\n", c.what, state.notice.text.c_str());
        return gaps;
    }
    // Until the script has started its grandchild (it prints its pid).
    const auto started = [&] {
        const std::string log = read_text(state.places.log_path);
        return log.find("grandchild pid ") != std::string::npos;
    };
    for (double until = wall_seconds() + 30.0; !started() && wall_seconds() < until;) {
        poll_build_at(state, wall_seconds());
        std::this_thread::sleep_for(std::chrono::milliseconds(frame_ms));
    }
    const auto keeper = static_cast<pid_t>(parent_of(child_pid(state.run.process)));
    if (c.keeper_signal != 0 && keeper > 1) kill(keeper, c.keeper_signal);
    const auto timed = [&](const std::function<void()>& call) {
        const double before = wall_seconds();
        call();
        gaps.longest_ms = std::max(gaps.longest_ms, (wall_seconds() - before) * 1000.0);
    };
    const double action_at = wall_seconds();
    if (c.action == Case::Leave) {
        timed([&] { setup_shutdown(state); });
        gaps.judged_after_ms = 0.0;
    } else {
        if (c.action == Case::Cancel) timed([&] { cancel_build(state); });
        while (state.view.screen == SetupScreen::Building && wall_seconds() - action_at < judge_limit_seconds) {
            timed([&] { poll_build_at(state, wall_seconds()); });
            std::this_thread::sleep_for(std::chrono::milliseconds(frame_ms));
        }
        if (state.view.screen != SetupScreen::Building) gaps.judged_after_ms = (wall_seconds() - action_at) * 1000.0;
    }
    if (c.keeper_signal == SIGSTOP && keeper > 1) kill(keeper, SIGCONT);
    close_build_handles(state.run);
    state.view.screen = SetupScreen::Files;
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // whatever is left ends before the next case
    return gaps;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <cft-fake-build> [idle processes]\n", argv[0]);
        return 2;
    }
    const std::string fake_build = fs::absolute(argv[1]).string();
    const int idle_count = argc > 2 ? std::atoi(argv[2]) : 300;
    const char* dir = std::getenv("CFT_BENCH_DIR");
    const fs::path root = (dir != nullptr ? fs::path(dir) : fs::temp_directory_path()) / "cft-bench-build-end";
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    fs::create_symlink(fake_build, root / "bin" / "pwsh");
    write_file(root / "setup" / "gerar-cft.ps1", "# build\n");
    const char* path = std::getenv("PATH");
    set_environment("PATH", (root / "bin").string() + ":" + (path ? path : ""));
    set_environment("CFT_FAKE_SCENARIO", (root / "scenario.txt").string());

    std::vector<pid_t> idle;
    for (int i = 0; i < idle_count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (;;) pause();
        }
        if (pid > 0) idle.push_back(pid);
    }

    SetupState state;
    SetupLaunch launch;
    launch.program_folder = (root / "setup").string();
    launch.local_app_data = (root / "data").string();
    std::string message;
    if (!init_setup_with(state, launch, message)) return 1;

    constexpr const char* hangs = "start\nstep compile\nspawn-grandchild\nhang\n";
    constexpr const char* leaves_one = "start\nspawn-grandchild\ndone\nexit 0\n";
    const Case cases[] = {
        {"Cancel, keeper running", 0, hangs, Case::Cancel},
        {"Cancel, keeper stopped", SIGSTOP, hangs, Case::Cancel},
        {"keeper killed", SIGKILL, hangs, Case::EndsByItself},
        {"build ends, leftover", 0, leaves_one, Case::EndsByItself},
        {"build ends, keeper stopped", SIGSTOP, leaves_one, Case::EndsByItself},
        {"Stop and close, keeper running", 0, hangs, Case::Leave},
        {"Stop and close, keeper stopped", SIGSTOP, hangs, Case::Leave},
    };
    std::printf("%d idle processes beside the build; polls every %d ms\n", idle_count, frame_ms);
    std::printf("%-34s %14s %18s\n", "case", "longest call", "end screen after");
    for (const Case& c : cases) {
        const Gaps gaps = run_case(state, c, root / "scenario.txt");
        std::printf("%-34s %11.1f ms %15.0f ms\n", c.what, gaps.longest_ms, gaps.judged_after_ms);
    }
    for (const pid_t pid : idle) kill(pid, SIGKILL);
    for (const pid_t pid : idle) waitpid(pid, nullptr, 0);
    fs::remove_all(root);
    return 0;
}
