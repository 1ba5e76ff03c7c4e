// The main every benchmark runs from: Google Benchmark's own, with a reporter
// that hands each reported run's figures to the verdicts, then the verdict
// lines; the process ends with 1 when a bound is missed, so a run of the
// benchmarks fails on it.

#include "support/BenchMain.h"
#include "support/Verdicts.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>

namespace {

class VerdictReporter final : public benchmark::ConsoleReporter
{
public:
    VerdictReporter()
        : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Color : OO_None)
    {
    }

    void ReportRuns(const std::vector<Run> &reports) override
    {
        halvery::bench::Verdicts::commit();
        ConsoleReporter::ReportRuns(reports);
    }
};

} // namespace

namespace halvery::bench {

int runBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    VerdictReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::vector<std::string> missed = Verdicts::report();
    if (missed.empty())
        return 0;
    std::printf("%zu bound(s) missed\n", missed.size());
    std::fflush(stdout);
    return 1;
}

} // namespace halvery::bench
