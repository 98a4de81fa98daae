// The frame loop's longest gap at the end of a build, whatever the tree keeper does: cft-fake-build (as "pwsh") runs
// with a child and a grandchild; then, with the keeper running, stopped (SIGSTOP) or killed (SIGKILL), the build is
// cancelled, ends by itself with a process left holding its output, or setup leaves ("Stop and close"). The main
// thread polls as the frame loop does (every 16 ms) and each call is timed: the longest is the longest frame gap that
// setup itself causes. A number of idle processes stands in for a busy desktop (the end from setup looks at them all).
// Each case fails the run unless its build started, reached the end screen it should, and left no process behind.
//
//   bench_build_end <cft-fake-build> [idle processes]   (POSIX; files go to $CFT_BENCH_DIR or the temp folder)

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_failure.hpp"
#include "game_files.hpp"
#include "platform/child_process.hpp"
#include "process_helpers.hpp"
#include "ready_choices.hpp"
#include "setup/build_flow.hpp"
#include "setup/startup.hpp"
#include "setup/setup_mode.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

constexpr const char* program = "bench_build_end";
constexpr int frame_ms = 16;
constexpr double wait_limit_seconds = 60.0; // for anything the run waits for; reaching it fails the case

double wall_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Case {
    const char* what;
    int keeper_signal; // 0: left alone
    const char* scenario;
    enum Action { Cancel, EndsByItself, Leave } action;
    // The screen the build must end on; nullopt: any end screen (a stopped keeper may or may not have reported the
    // script's exit before it was stopped). Leave ends on none.
    std::optional<SetupScreen> end_screen;
};

struct Gaps {
    double longest_ms = 0.0;
    double judged_after_ms = 0.0; // from the action to the end screen
};

// The "<prefix><pid>" line of the build log; 0 while there is none.
int64_t printed_pid(const std::string& log, const std::string& prefix)
{
    const std::size_t at = log.find(prefix);
    return at == std::string::npos ? 0 : std::atoll(log.c_str() + at + prefix.size());
}

bool all_gone(const std::vector<int64_t>& pids)
{
    return std::none_of(pids.begin(), pids.end(), [](int64_t pid) { return process_alive(pid); });
}

const char* screen_name(SetupScreen screen)
{
    switch (screen) {
    case SetupScreen::Building: return "Building";
    case SetupScreen::Ready: return "Ready";
    case SetupScreen::Stopped: return "Stopped";
    case SetupScreen::Files: return "Files";
    }
    return "an unknown screen";
}

// One case; the gaps, or why its end did not happen as it should.
std::string run_case(SetupState& state, const Case& c, const fs::path& scenario_file, Gaps& gaps)
{
    write_file(scenario_file, c.scenario);
    start_build(state);
    if (state.view.screen != SetupScreen::Building)
        return "the build did not start: " + (state.notice.text.empty() ? "setup gave no reason" : state.notice.text);
    const int64_t powershell = child_pid(state.run.process);
    int64_t keeper = parent_of(powershell); // read at once: a script that ends early is gone soon after
    // Until the script has started its grandchild (it prints both pids).
    int64_t child = 0;
    int64_t grandchild = 0;
    for (const double until = wall_seconds() + wait_limit_seconds; grandchild == 0 && wall_seconds() < until;) {
        poll_build_at(state, wall_seconds());
        const std::string log = read_text(state.places.log_path);
        child = printed_pid(log, "child pid ");
        grandchild = printed_pid(log, "grandchild pid ");
        if (grandchild == 0) std::this_thread::sleep_for(std::chrono::milliseconds(frame_ms));
    }
    const auto end_all = [&] {
        setup_shutdown(state);
        close_build_handles(state.run);
        state.view.screen = SetupScreen::Files;
    };
    if (grandchild == 0 || child == 0) {
        end_all();
        return "the script never printed its child's and grandchild's pids";
    }
    // The keeper is the tree's subreaper: once the script has ended, its child is the keeper's.
    if (keeper <= 1) keeper = parent_of(child);
    if (c.keeper_signal != 0) {
        if (keeper <= 1 || keeper == getpid()) {
            end_all();
            return "the tree's keeper could not be found";
        }
        kill(static_cast<pid_t>(keeper), c.keeper_signal);
    }
    const auto timed = [&](const std::function<void()>& call) {
        const double before = wall_seconds();
        call();
        gaps.longest_ms = std::max(gaps.longest_ms, (wall_seconds() - before) * 1000.0);
    };
    const double action_at = wall_seconds();
    if (c.action == Case::Leave) {
        timed([&] { setup_shutdown(state); });
    } else {
        if (c.action == Case::Cancel) timed([&] { cancel_build(state); });
        while (state.view.screen == SetupScreen::Building && wall_seconds() - action_at < wait_limit_seconds) {
            timed([&] { poll_build_at(state, wall_seconds()); });
            std::this_thread::sleep_for(std::chrono::milliseconds(frame_ms));
        }
        gaps.judged_after_ms = (wall_seconds() - action_at) * 1000.0;
    }
    const SetupScreen reached = state.view.screen;
    const std::string reason = state.follower.model.error_text;
    if (c.keeper_signal == SIGSTOP) kill(static_cast<pid_t>(keeper), SIGCONT);
    close_build_handles(state.run);
    state.view.screen = SetupScreen::Files;

    // Whatever is left ends before the next case, whose start would otherwise find the build folder still locked.
    std::vector<int64_t> tree{powershell, child, grandchild};
    if (keeper > 1 && keeper != getpid()) tree.push_back(keeper);
    for (const double until = wall_seconds() + wait_limit_seconds; !all_gone(tree) && wall_seconds() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(frame_ms));

    if (c.action != Case::Leave) {
        if (reached == SetupScreen::Building)
            return "no end screen within " + std::to_string(static_cast<int>(wait_limit_seconds)) + " s";
        if (c.end_screen && reached != *c.end_screen)
            return std::string("it ended on ") + screen_name(reached) + " (" + reason + "), not " +
                   screen_name(*c.end_screen);
    }
    if (!all_gone(tree)) return "processes of the build were still running long after its end";
    return {};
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
            prctl(PR_SET_PDEATHSIG, SIGKILL); // however this program ends, they end with it
            for (;;) pause();
        }
        if (pid > 0) idle.push_back(pid);
    }
    const auto finish = [&](int code) {
        for (const pid_t pid : idle) kill(pid, SIGKILL);
        for (const pid_t pid : idle) waitpid(pid, nullptr, 0);
        fs::remove_all(root);
        return code;
    };

    SetupState state;
    SetupLaunch launch;
    launch.program_folder = (root / "setup").string();
    launch.local_app_data = (root / "data").string();
    std::string message;
    if (!init_setup_with(state, launch, message))
        return finish(bench_failed(program, "setup did not start: " + message));
    state.choices = write_ready_choices(root / "games");

    constexpr const char* hangs = "start\nstep compile\nspawn-grandchild\nhang\n";
    constexpr const char* leaves_one = "start\nspawn-grandchild\ndone\nexit 0\n";
    const Case cases[] = {
        {"Cancel, keeper running", 0, hangs, Case::Cancel, SetupScreen::Stopped},
        {"Cancel, keeper stopped", SIGSTOP, hangs, Case::Cancel, SetupScreen::Stopped},
        {"keeper killed", SIGKILL, hangs, Case::EndsByItself, SetupScreen::Stopped},
        {"build ends, leftover", 0, leaves_one, Case::EndsByItself, SetupScreen::Ready},
        {"build ends, keeper stopped", SIGSTOP, leaves_one, Case::EndsByItself, std::nullopt},
        {"Stop and close, keeper running", 0, hangs, Case::Leave, std::nullopt},
        {"Stop and close, keeper stopped", SIGSTOP, hangs, Case::Leave, std::nullopt},
    };
    std::printf("%d idle processes beside the build; polls every %d ms\n", idle_count, frame_ms);
    std::printf("%-34s %14s %18s\n", "case", "longest call", "end screen after");
    int failures = 0;
    for (const Case& c : cases) {
        Gaps gaps;
        const std::string failure = run_case(state, c, root / "scenario.txt", gaps);
        if (!failure.empty()) {
            ++failures;
            bench_failed(program, std::string(c.what) + ": " + failure);
            continue;
        }
        if (c.action == Case::Leave)
            std::printf("%-34s %11.1f ms %18s\n", c.what, gaps.longest_ms, "(setup left)");
        else
            std::printf("%-34s %11.1f ms %15.0f ms\n", c.what, gaps.longest_ms, gaps.judged_after_ms);
    }
    return finish(failures == 0 ? 0 : 1);
}
