// The performance code on the hot paths: noting one live message in the
// shared context (every message, both ways, as the recording source does:
// the name built from its case, the uptime read, the ring updated) and one
// busy-idle pair of the stall watchdog's event-loop observers (every turn of
// the GUI thread). Reports ns per call against a bound of 1 µs each.

#include "net/Clock.h"
#include "store/diagnostics/PerfContext.h"
#include "store/diagnostics/RecordingMessageSource.h"
#include "store/diagnostics/StallWatchdog.h"
#include "support/BenchMain.h"
#include "support/Verdicts.h"
#include "wire/messages/AppToServer.h"
#include "wire/messages/ServerToApp.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace halvery;

namespace {

constexpr double kBoundNs = 1000;

// The wall time per call, and the thread's CPU time per call checked (on a
// shared machine the wall time also holds waits for a core).
void verdict(benchmark::State &state, const char *name, std::chrono::steady_clock::duration spent, int64_t calls,
    double cpuMs)
{
    const double ns = double(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count()) / double(calls);
    state.counters["ns_per_call"] = ns;
    state.counters["cpu_ns_per_call"] = cpuMs * 1e6 / double(calls);
    bench::Verdicts::atMost(state, std::string(name) + " (cpu)", cpuMs * 1e6 / double(calls), kBoundNs, "ns per call");
}

void contextRecordsLiveMessages(benchmark::State &state)
{
    PerfContext context(PerfContext::kSharedCapacity);
    const ServerToApp in { ServerToApp::Chat { QStringLiteral("s1"), {}, false } };
    const AppToServer out { AppToServer::Prompt { QStringLiteral("s1"), {}, QStringLiteral("hi"), {}, {} } };
    Clock &clock = Clock::system();
    int64_t calls = 0;
    const auto started = std::chrono::steady_clock::now();
    const double cpu = bench::threadCpuMs();
    for (auto _ : state) {
        context.record(QStringLiteral("in ") + RecordingMessageSource::caseName(in), perfUptimeNs(clock));
        context.record(QStringLiteral("out ") + RecordingMessageSource::caseName(out), perfUptimeNs(clock));
        calls += 2;
    }
    verdict(state, "a live message noted in the shared context", std::chrono::steady_clock::now() - started, calls,
        bench::threadCpuMs() - cpu);
    state.SetItemsProcessed(calls);
}
BENCHMARK(contextRecordsLiveMessages);

void watchdogBusyIdlePair(benchmark::State &state)
{
    PerfContext context(PerfContext::kSharedCapacity);
    StallWatchdog watchdog(StallWatchdog::kDefaultThresholdMs, &context, [](const StallWatchdog::Stall &) {});
    int64_t calls = 0;
    const auto started = std::chrono::steady_clock::now();
    const double cpu = bench::threadCpuMs();
    for (auto _ : state) {
        watchdog.markBusy();
        watchdog.markIdle();
        ++calls;
    }
    verdict(state, "a busy-idle pair of the stall watchdog", std::chrono::steady_clock::now() - started, calls,
        bench::threadCpuMs() - cpu);
    state.SetItemsProcessed(calls);
}
BENCHMARK(watchdogBusyIdlePair);

} // namespace

int main(int argc, char **argv)
{
    // The sampler reads the GUI thread's stack bounds from the application.
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
