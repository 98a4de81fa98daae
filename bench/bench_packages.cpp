// Speed of telling the game files apart: identifying 500 packages of 8 GB each (sparse files, warm cache), the folder
// search over 2,000 files with one level of subfolders, what the main thread pays while a search of 40,000 packages
// runs beside it, and, in the same run, reading whole packages as a hashing verifier would, to show what reading only
// the header saves. A package identified as what it is not, a search that misses a file, or a short read fails the
// run; CFT_BENCH_TINY=1 makes every count and size small.
//
// Files go to $CFT_BENCH_DIR (default: the system's temporary folder), which needs a file system with sparse files.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_size.hpp"
#include "game_files.hpp"
#include "test_files.hpp"
#include "setup/choice_updates.hpp"
#include "setup/choices/discovery.hpp"
#include "setup/game_files/packages.hpp"
#include "setup/setup_state.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

const int package_count = bench_size(500, 12);
const uint64_t package_size = bench_size(8ull << 30, 64ull << 20);
const int search_subfolders = bench_size(20, 2);
const int search_files_per_folder = bench_size(100, 10); // 20 x 100 = 2,000 files
const int full_reads = bench_size(2, 1);
const int big_folder_packages = bench_size(10000, 50);
const int big_folder_links = bench_size(4, 2);           // subfolders that all lead to the same 10,000 packages
constexpr auto search_limit = std::chrono::seconds(300); // a search that never ends fails the run

// The ids the packages cycle through, and what each must be identified as.
constexpr uint64_t ids[] = {us_base, us_update, us_dlc, jp_base, jp_update, other_game};
constexpr PackageKind kinds[] = {PackageKind::BaseGame, PackageKind::UpdatePackage, PackageKind::DlcPackage,
                                 PackageKind::BaseGame, PackageKind::UpdatePackage, PackageKind::OtherTitle};

struct BenchFiles {
    fs::path root;
    std::vector<std::string> packages;
    fs::path search_folder;
    fs::path linked_tree;

    BenchFiles()
    {
        const char* dir = std::getenv("CFT_BENCH_DIR");
        root = (dir != nullptr ? fs::path(dir) : fs::temp_directory_path()) / "cft-bench-packages";
        fs::remove_all(root);
        for (int i = 0; i < package_count; ++i) {
            const fs::path path = root / "packages" / ("package-" + std::to_string(i) + ".nsp");
            write_package(path, ids[i % std::size(ids)], package_size);
            packages.push_back(path.string());
        }
        // Mostly other files, as in a real downloads folder; one package in ten.
        search_folder = root / "search";
        for (int folder = 0; folder < search_subfolders; ++folder) {
            const fs::path sub = search_folder / ("folder-" + std::to_string(folder));
            for (int i = 0; i < search_files_per_folder; ++i) {
                if (i % 10 == 0)
                    write_package(sub / ("game-" + std::to_string(i) + ".nsp"), ids[(folder + i) % std::size(ids)],
                                  package_size);
                else
                    write_file(sub / ("other-" + std::to_string(i) + ".bin"), "x");
            }
        }
        write_keys(search_folder / "prod.keys");
        // A tree whose subfolders are links to one folder of many packages.
        const fs::path big = root / "big";
        for (int i = 0; i < big_folder_packages; ++i)
            write_package(big / ("package-" + std::to_string(i) + ".nsp"), ids[i % std::size(ids)]);
        linked_tree = root / "linked";
        fs::create_directories(linked_tree);
        for (int i = 0; i < big_folder_links; ++i)
            fs::create_directory_symlink(big, linked_tree / ("link-" + std::to_string(i)));
    }
    ~BenchFiles() { fs::remove_all(root); }
};

BenchFiles& files()
{
    static BenchFiles instance;
    return instance;
}

// Whether every package is identified as what it was written as; with facts, also the size its header gives and,
// with the ticket read, its key generation. Warms the cache too.
bool identified_as_written(const BenchFiles& bench, TicketRead ticket)
{
    for (std::size_t i = 0; i < bench.packages.size(); ++i) {
        PackageFacts facts;
        const PackageVerdict verdict = identify_package(bench.packages[i], &facts, ticket);
        if (verdict.kind != kinds[i % std::size(kinds)] || facts.file_size != package_size) return false;
        if (ticket == TicketRead::Read && facts.key_generation != TicketSpec{}.key_generation) return false;
    }
    return true;
}

void BM_IdentifyPackages(benchmark::State& state)
{
    const BenchFiles& bench = files();
    if (!identified_as_written(bench, TicketRead::Skip)) state.SkipWithError("a package was identified wrongly");
    for (auto _ : state) {
        for (const std::string& path : bench.packages) benchmark::DoNotOptimize(identify_package(path));
    }
    state.counters["packages"] = package_count;
    state.counters["GB_covered"] = static_cast<double>(package_count) * static_cast<double>(package_size) / 1e9;
}
BENCHMARK(BM_IdentifyPackages)->Unit(benchmark::kMillisecond);

// The same with what the header says beyond the title (the file's size and where its data ends), as the folder search
// asks; with the ticket's key generation too (one more small read), as the two chosen packages are judged.
void BM_IdentifyPackagesWithFacts(benchmark::State& state)
{
    const BenchFiles& bench = files();
    const TicketRead ticket = state.range(0) != 0 ? TicketRead::Read : TicketRead::Skip;
    if (!identified_as_written(bench, ticket)) state.SkipWithError("a package's facts were read wrongly");
    PackageFacts facts;
    for (auto _ : state) {
        for (const std::string& path : bench.packages) {
            benchmark::DoNotOptimize(identify_package(path, &facts, ticket));
            benchmark::DoNotOptimize(facts);
        }
    }
    state.counters["packages"] = package_count;
}
BENCHMARK(BM_IdentifyPackagesWithFacts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DetectFiles(benchmark::State& state)
{
    const BenchFiles& bench = files();
    FileChoices choices;
    for (auto _ : state) {
        choices = detect_files_in(bench.search_folder.string(), {}, {});
        benchmark::DoNotOptimize(choices);
    }
    if (choices.base.empty() || choices.update.empty() || choices.keys.empty())
        state.SkipWithError("the search missed the base game, its update or the keys");
    state.counters["files"] = search_subfolders * search_files_per_folder;
}
BENCHMARK(BM_DetectFiles)->Unit(benchmark::kMillisecond);

// A search of 40,000 packages as the window sees it: the turns go on while it runs; worst_turn_ms is the longest
// any one turn spent on the search (starting it, or looking for and applying its result).
void BM_TurnsDuringABigSearch(benchmark::State& state)
{
    const BenchFiles& bench = files();
    const fixtures::TempFolder temp;
    double worst_turn = 0.0;
    double turns = 0.0;
    for (auto _ : state) {
        SetupState setup;
        setup.places.settings_path = (temp.path / "setup.ini").string();
        auto turn_start = std::chrono::steady_clock::now();
        start_folder_search(setup, {bench.linked_tree.string()});
        const auto give_up_at = std::chrono::steady_clock::now() + search_limit;
        bool applied = false;
        while (!applied && std::chrono::steady_clock::now() < give_up_at) {
            applied = take_folder_search(setup);
            const auto now = std::chrono::steady_clock::now();
            worst_turn = std::max(worst_turn, std::chrono::duration<double>(now - turn_start).count());
            turns += 1.0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the rest of a frame
            turn_start = std::chrono::steady_clock::now();
        }
        if (!applied) {
            state.SkipWithError("the search did not end");
            break;
        }
        if (search_packages_read(setup.search) != static_cast<unsigned>(big_folder_packages * big_folder_links)) {
            state.SkipWithError("not every package was read");
            break;
        }
    }
    state.counters["packages"] = big_folder_packages * big_folder_links;
    state.counters["worst_turn_ms"] = worst_turn * 1e3;
    state.counters["turns"] = turns / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TurnsDuringABigSearch)->Iterations(3)->Unit(benchmark::kMillisecond);

// Reads a package's every byte, as a verifier that hashes it must; reports how many times longer that takes than
// identifying the same package from its header.
void BM_ReadPackageInFull(benchmark::State& state)
{
    const BenchFiles& bench = files();
    std::vector<char> buffer(1 << 20);
    int next = 0;
    double identify_seconds = 0.0;
    {
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& path : bench.packages) benchmark::DoNotOptimize(identify_package(path));
        identify_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           package_count;
    }
    double read_seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::FILE* file = std::fopen(bench.packages[next++ % package_count].c_str(), "rb");
        if (file == nullptr) {
            state.SkipWithError("a package could not be opened");
            break;
        }
        uint64_t total = 0;
        unsigned char mix = 0;
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) {
            total += got;
            mix ^= static_cast<unsigned char>(buffer[got - 1]);
        }
        std::fclose(file);
        benchmark::DoNotOptimize(mix);
        read_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (total != package_size) {
            state.SkipWithError("short read");
            break;
        }
    }
    const double per_package = read_seconds / static_cast<double>(state.iterations());
    state.counters["identify_us"] = identify_seconds * 1e6;
    state.counters["full_read_s"] = per_package;
    state.counters["full_vs_header"] = per_package / identify_seconds;
}
BENCHMARK(BM_ReadPackageInFull)->Iterations(full_reads)->Unit(benchmark::kSecond);

} // namespace
