// "Check the files" against the system's tools, side by side in one run from the page cache: one package hashed by
// ours, by `openssl dgst -sha256` and by `sha256sum` (MB/s each), then two packages on two threads against one.
//
// bench_content_check [MiB per package, default 1024]. Files go to $CFT_BENCH_DIR (default: the temporary folder).
// A check that finds other than "match", or a tool that fails, fails the run; CFT_BENCH_TINY=1 measures each once.

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "bench_failure.hpp"
#include "bench_size.hpp"
#include "game_files.hpp"
#include "setup/game_files/content_hashes.hpp"
#include "setup/background/check_workers.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* program = "bench_content_check";
constexpr double check_limit_seconds = 600.0; // a check that never ends fails the run

double now_seconds()
{
    // The steady clock does not jump when the system time is set, but its value means something
    // only as a difference between two readings.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds a shell command takes; negative when it failed (a run that failed makes the best of several negative).
double time_command(const std::string& command)
{
    const double start = now_seconds();
    // The redirect keeps printing out of the measurement. The time does include starting the shell
    // and the tool, which weighs more on small packages.
    const int status = std::system((command + " > /dev/null").c_str());
    return status == 0 ? now_seconds() - start : -1.0;
}

// CPU time of the calling thread alone: work on other threads does not count, and sleeping adds
// next to nothing.
double thread_cpu_seconds()
{
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    return static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9;
}

// A write to a volatile may not be optimised away, so the value stored here really has to be
// computed.
volatile double kept_value = 0.0;
void benchmark_keep(double value)
{
    kept_value = value;
}

// The shortest of the runs; negative when any run failed.
double best_of(int runs, const auto& measure)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const double seconds = measure();
        if (seconds < 0) return -1.0;
        best = std::min(best, seconds);
    }
    return best;
}

// Runs a files check to its end with the window's rhythm, turn by turn; false when it never ended or a package was
// found other than whole and matching.
bool check_to_end(FilesCheck& check, const auto& each_turn)
{
    const double give_up_at = now_seconds() + check_limit_seconds;
    std::optional<FilesCheckSummary> summary;
    while (!(summary = take_files_check(check)) && now_seconds() < give_up_at) each_turn();
    if (!summary) {
        cancel_files_check(check);
        return false;
    }
    return summary->outcome == CheckOutcome::Match && summary->files.size() == check.packages.size();
}

} // namespace

int main(int argc, char** argv)
{
    const uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
    if (mib == 0) return bench_failed(program, "the size must be a whole number of MiB, 1 or more");
    const char* dir = std::getenv("CFT_BENCH_DIR");
    const fs::path root = (dir != nullptr ? fs::path(dir) : fs::temp_directory_path()) / "cft-bench-check";
    fs::remove_all(root);
    const auto failed = [&](const std::string& why) {
        fs::remove_all(root);
        return bench_failed(program, why);
    };
    fs::create_directories(root);
    std::string content(mib << 20, '\0');
    for (std::size_t i = 0; i < content.size(); i += 4096) content[i] = static_cast<char>(i >> 12);
    const fs::path one = root / "one.nsp";
    const fs::path two = root / "two.nsp";
    fixtures::write_content_package(one, fixtures::us_base, {content, "meta"});
    fixtures::write_content_package(two, fixtures::us_update, {content, "meta"});
    content.clear();
    content.shrink_to_fit();
    const double bytes = static_cast<double>(fs::file_size(one));
    const int runs = bench_size(3, 1);

    // Warm the page cache.
    if (time_command("cat '" + one.string() + "' '" + two.string() + "'") < 0)
        return failed("the packages could not be read ahead");

    std::atomic<bool> stop{false};
    std::atomic<uint64_t> done{0};
    const double ours = best_of(runs, [&] {
        const double start = now_seconds();
        const ContentCheckResult result = check_package_contents(one.string(), {stop, done});
        // Both contents hashed and found as named: anything else measured no whole check.
        return result.outcome == CheckOutcome::Match && result.contents == 2 ? now_seconds() - start : -1.0;
    });
    if (ours < 0) return failed("our check did not find the package whole and matching");
    const double openssl = best_of(runs, [&] { return time_command("openssl dgst -sha256 '" + one.string() + "'"); });
    if (openssl < 0) return failed("openssl dgst -sha256 failed (is openssl installed?)");
    const double sha256sum = best_of(runs, [&] { return time_command("sha256sum '" + one.string() + "'"); });
    if (sha256sum < 0) return failed("sha256sum failed");
    const auto check_with = [&](unsigned threads) {
        return best_of(runs, [&] {
            FilesCheck check;
            const double start = now_seconds();
            begin_files_check(check, {one.string(), two.string()}, threads, 0.0);
            const bool matched =
                check_to_end(check, [] { std::this_thread::sleep_for(std::chrono::microseconds(200)); });
            return matched ? now_seconds() - start : -1.0;
        });
    };
    const double two_on_one = check_with(1);
    const double two_on_two = check_with(2);
    if (two_on_one < 0 || two_on_two < 0) return failed("a check of both packages did not end with both matching");

    // The main thread's share while a check runs, turning every 16 ms as the window does (the drawing excepted).
    double main_cpu = 0.0;
    double main_wall = 0.0;
    {
        FilesCheck check;
        const double start = now_seconds();
        const double cpu_start = thread_cpu_seconds();
        begin_files_check(check, {one.string(), two.string()}, 0, start);
        const bool matched = check_to_end(check, [&] {
            benchmark_keep(files_check_fraction(check) + files_check_rate(check, now_seconds()));
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        });
        if (!matched) return failed("the check beside the window's turns did not end with both matching");
        main_cpu = thread_cpu_seconds() - cpu_start;
        main_wall = now_seconds() - start;
    }

    const auto rate = [&](double seconds, double amount) { return seconds > 0 ? amount / seconds / 1e6 : 0.0; };
    std::printf("one package of %.0f MB (best of %d):\n", bytes / 1e6, runs);
    std::printf("  ours       %8.0f MB/s\n", rate(ours, bytes));
    std::printf("  openssl    %8.0f MB/s\n", rate(openssl, bytes));
    std::printf("  sha256sum  %8.0f MB/s\n", rate(sha256sum, bytes));
    std::printf("  ours / openssl: %.2fx\n", openssl > 0 ? openssl / ours : 0.0);
    std::printf("two packages: one thread %.0f MB/s, two threads %.0f MB/s: %.2fx\n", rate(two_on_one, 2 * bytes),
                rate(two_on_two, 2 * bytes), two_on_one / two_on_two);
    std::printf("main thread while checking: %.2f %% of a core\n", main_wall > 0 ? 100.0 * main_cpu / main_wall : 0.0);
    fs::remove_all(root);
    return 0;
}
