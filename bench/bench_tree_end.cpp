// The longest call the window makes into the child-process layer while a tree ends, with its keeper running,
// stopped (SIGSTOP) or killed (SIGKILL): a Cancel (kill_child_tree, then child_tree_ended every frame until it says
// so) and a release (release_child). The tree is a shell with a child that holds the tree's output and lock. A number
// of idle processes stands in for a busy desktop: a look at the tree from here may read every process of the machine.
//
//   bench_tree_end [idle processes]   (Linux)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.hpp"
#include "platform/tree_lock.hpp"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int frame_ms = 16;
constexpr auto end_limit = std::chrono::seconds(30);

struct Case {
    const char* what;
    int keeper_signal; // 0: left alone
    bool release;      // else Cancel
};

struct Result {
    double longest_ms = 0.0;
    double ended_after_ms = -1.0; // -1: not within the limit (or not asked: a release)
};

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

pid_t parent_of(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* stat = std::fopen(path.c_str(), "r");
    if (stat == nullptr) return 0;
    char line[512] = {};
    const bool got = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    const char* after = got ? std::strrchr(line, ')') : nullptr;
    int parent = 0;
    return after != nullptr && std::sscanf(after + 2, "%*c %d", &parent) == 1 ? parent : 0;
}

Result run_case(const Case& c, const fs::path& folder)
{
    Result result;
    TreeLockTake taken = TreeLockTake::Unusable;
    ChildLaunch launch;
    launch.program = "/bin/sh";
    launch.args = {"-c", "sleep 300 & wait"};
    launch.output = ChildStream::Pipe;
    launch.own_tree = true;
    launch.end_tree_on_release = true;
    launch.tree_lock = take_tree_lock((folder / "build.lock").string(), &taken);
    const ChildStart started = start_child(launch);
    if (started.process == nullptr) return result;
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the child's child runs
    const pid_t keeper = parent_of(static_cast<pid_t>(child_pid(started.process)));
    if (c.keeper_signal != 0 && keeper > 1) kill(keeper, c.keeper_signal);
    if (c.keeper_signal == SIGKILL) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto timed = [&](auto call) {
        const auto start = Clock::now();
        const auto value = call();
        result.longest_ms = std::max(result.longest_ms, ms_since(start));
        return value;
    };
    const auto asked = Clock::now();
    if (c.release) {
        timed([&] { release_child(started.process); return 0; });
    } else {
        timed([&] { kill_child_tree(started.process); return 0; });
        while (Clock::now() - asked < end_limit) {
            if (timed([&] { return child_tree_ended(started.process); })) {
                result.ended_after_ms = ms_since(asked);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(frame_ms));
        }
        timed([&] { release_child(started.process); return 0; });
    }
    std::this_thread::sleep_for(std::chrono::seconds(2)); // what a release left to others has ended
    if (keeper > 1) kill(keeper, SIGCONT);
    close_child_pipe(started.output);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const int idle_count = argc > 1 ? std::atoi(argv[1]) : 300;
    const char* base = std::getenv("CFT_BENCH_DIR");
    const fs::path folder = fs::path(base != nullptr ? base : fs::temp_directory_path().string()) / "bench-tree-end";
    fs::create_directories(folder);
    std::vector<pid_t> idle;
    for (int i = 0; i < idle_count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            pause();
            _exit(0);
        }
        if (pid > 0) idle.push_back(pid);
    }
    const Case cases[] = {{"Cancel, keeper running", 0, false}, {"Cancel, keeper stopped", SIGSTOP, false},
                          {"Cancel, keeper killed", SIGKILL, false}, {"release, keeper running", 0, true},
                          {"release, keeper stopped", SIGSTOP, true}, {"release, keeper killed", SIGKILL, true}};
    std::printf("%d idle processes; polls every %d ms\n", idle_count, frame_ms);
    std::printf("%-26s %14s %16s\n", "case", "longest call", "ended after");
    for (const Case& c : cases) {
        const Result result = run_case(c, folder);
        std::printf("%-26s %11.1f ms %13.0f ms\n", c.what, result.longest_ms, result.ended_after_ms);
    }
    for (const pid_t pid : idle) kill(pid, SIGKILL);
    for (const pid_t pid : idle) waitpid(pid, nullptr, 0);
    fs::remove_all(folder);
    return 0;
}
