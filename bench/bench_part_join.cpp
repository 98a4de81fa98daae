// Joining a split package against cat: three parts of 256 MiB (warm in the page cache) joined by the background join,
// at several chunk sizes, and in the same run `cat 00 01 02 > whole` of the same parts. Both report bytes per second;
// the join is meant to keep up with cat (0.9x at the least). The whole file is removed after each round, outside the
// timing, so that every round copies (a join finds one left behind and copies nothing). A join or a cat that fails,
// never ends or writes a file of another size fails the run.
//
//   bench_part_join [Google Benchmark flags]   (POSIX; files go to $CFT_BENCH_DIR or the temp folder, 1.5 GiB free;
//                                               $CFT_BENCH_PART_MIB sets the parts' size)

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "setup/background/part_join.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int part_count = 3;
constexpr uint64_t default_part_mib = 256;
constexpr std::size_t fill_block = 1u << 20;
constexpr auto finish_poll = std::chrono::microseconds(100); // far below a round, so the end is seen at once
constexpr auto join_limit = std::chrono::seconds(300);       // a join that never ends fails the run

struct BenchParts {
    fs::path root;
    fs::path folder;
    std::vector<std::string> parts;
    uint64_t total = 0;

    BenchParts()
    {
        const char* dir = std::getenv("CFT_BENCH_DIR");
        const char* mib = std::getenv("CFT_BENCH_PART_MIB");
        const uint64_t part_bytes = (mib != nullptr ? std::strtoull(mib, nullptr, 10) : default_part_mib) << 20;
        root = (dir != nullptr ? fs::path(dir) : fs::temp_directory_path()) / "cft-bench-join";
        fs::remove_all(root);
        folder = root / "Bench Game.nsp";
        fs::create_directories(folder);
        for (int i = 0; i < part_count; ++i) {
            const fs::path part = folder / ("0" + std::to_string(i));
            const std::string block = fixtures::patterned_bytes(fill_block, static_cast<unsigned>(i));
            std::ofstream out(part, std::ios::binary);
            for (uint64_t written = 0; written < part_bytes; written += block.size()) out << block;
            parts.push_back(part.string());
            total += part_bytes;
        }
        // Read once, so that both sides copy from the page cache.
        if (std::system(("cat '" + folder.string() + "'/0* > /dev/null").c_str()) != 0)
            std::fprintf(stderr, "the parts could not be read ahead\n");
    }
    ~BenchParts() { fs::remove_all(root); }
};

BenchParts& bench_parts()
{
    static BenchParts instance;
    return instance;
}

void BM_PartJoin(benchmark::State& state)
{
    BenchParts& bench = bench_parts();
    PartJoin join;
    join.chunk_bytes = static_cast<uint64_t>(state.range(0)) << 20;
    for (auto _ : state) {
        if (begin_part_join(join, bench.parts, bench.folder.string(), 0.0)) {
            state.SkipWithError("the join did not start");
            return;
        }
        const auto give_up_at = std::chrono::steady_clock::now() + join_limit;
        while (!join.work->finished.load() && std::chrono::steady_clock::now() < give_up_at)
            std::this_thread::sleep_for(finish_poll);
        if (!join.work->finished.load()) {
            cancel_part_join(join);
            state.SkipWithError("the join did not end");
            return;
        }
        const std::optional<JoinResult> result = take_part_join(join);
        state.PauseTiming();
        if (!result || result->outcome != JoinOutcome::Joined) {
            state.SkipWithError("the join failed");
            return;
        }
        std::error_code error;
        const uint64_t joined_size = fs::file_size(result->path, error);
        fs::remove(result->path, error);
        if (joined_size != bench.total) {
            state.SkipWithError("the joined file is not as large as the parts");
            return;
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench.total));
}
BENCHMARK(BM_PartJoin)->ArgName("chunk_mib")->Arg(1)->Arg(4)->Arg(16)->Arg(64)->UseRealTime()->Unit(
    benchmark::kMillisecond);

void BM_Cat(benchmark::State& state)
{
    BenchParts& bench = bench_parts();
    const fs::path whole = bench.root / "whole.nsp";
    std::string command = "cat";
    for (const std::string& part : bench.parts) command += " '" + part + "'";
    command += " > '" + whole.string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("cat failed");
            return;
        }
        state.PauseTiming();
        std::error_code error;
        const uint64_t whole_size = fs::file_size(whole, error);
        fs::remove(whole, error);
        if (whole_size != bench.total) {
            state.SkipWithError("cat wrote a file of another size than the parts");
            return;
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench.total));
}
BENCHMARK(BM_Cat)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
