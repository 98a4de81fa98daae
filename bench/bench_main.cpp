// The main of the Google Benchmark programs: the library's own, except that a benchmark that reported an error (its
// work did not happen, so its figures mean nothing) makes the program fail. SkipWithError alone exits with 0.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Passes everything on to the display the flags chose, and keeps the errors.
struct ErrorKeepingReporter : benchmark::BenchmarkReporter {
    benchmark::BenchmarkReporter* display = benchmark::CreateDefaultDisplayReporter();
    std::vector<std::string> errors;

    bool ReportContext(const Context& context) override { return display->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.error_occurred) errors.push_back(run.benchmark_name() + ": " + run.error_message);
        display->ReportRuns(runs);
    }
    void Finalize() override { display->Finalize(); }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    ErrorKeepingReporter reporter;
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (ran == 0) {
        std::fprintf(stderr, "FAILED: no benchmark ran\n");
        return 1;
    }
    for (const std::string& error : reporter.errors) std::fprintf(stderr, "FAILED: %s\n", error.c_str());
    return reporter.errors.empty() ? 0 : 1;
}
