// A followed script with 1 MiB of output receives 200 chunks of 4 KB of
// coloured build and test output from the shared generator: the GUI work per
// chunk (µs of this thread's CPU) of the output store and the panel's 40-line
// pieces (only the pieces from the last complete one are made again; once the
// store cuts at its cap, also the piece the cut fell in). Verdict: at most
// 2 ms per chunk. The anchor: converting one chunk's text alone.

#include "store/app/ScriptOutputStore.h"
#include "support/RealisticSessions.h"
#include "support/Verdicts.h"
#include "ui/subagents/ScriptOutputChunks.h"
#include "ui/tools/BashToolText.h"

#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace halvery;

namespace {

constexpr double kBoundUs = 2000;
constexpr int kChunks = 200;
constexpr int kChunkBytes = 4096;

void ensureApp()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = { name, nullptr };
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

// About `bytes` of the generator's build and test logs, passes green and
// failures red as a test runner colours them.
QString output(bench::RealisticSessions &sessions, int bytes)
{
    QString out;
    while (out.size() < bytes) {
        QString log = sessions.bashRun().result.value_or(QString());
        log.replace(QStringLiteral("Passed"), QStringLiteral("\x1b[32mPassed\x1b[0m"));
        log.replace(QStringLiteral("***Failed"), QStringLiteral("\x1b[1;31m***Failed\x1b[0m"));
        out += log;
    }
    out.truncate(out.lastIndexOf(u'\n', bytes) + 1);
    return out;
}

BashToolText::AnsiPaint paint()
{
    return { QFont(QStringLiteral("monospace"), 11), QColor(0x6e, 0x6e, 0x73), QColor(0x1d, 0x1d, 0x1f) };
}

void followedScriptAtTheCap(benchmark::State &state)
{
    ensureApp();
    const QString session = QStringLiteral("S");
    const QString task = QStringLiteral("t1");
    bench::RealisticSessions sessions;
    const QString first = output(sessions, 1'048'576);
    QList<QString> incoming;
    for (int i = 0; i < kChunks; ++i)
        incoming << output(sessions, kChunkBytes);
    double totalUs = 0;
    double worstUs = 0;
    qint64 chunks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ScriptOutputStore store;
        ScriptOutputChunks pieces;
        const auto take = [&] {
            const ScriptOutputStore::Output out = *store.output(session, task);
            pieces.setText(out.text, paint(), ScriptOutputChunks::Origin { out.generation, out.cutUnits });
        };
        store.apply({ session, task, first, true, false, true });
        take();
        state.ResumeTiming();
        for (const QString &text : incoming) {
            const double began = bench::threadCpuMs();
            store.apply({ session, task, text, false, false, true });
            take();
            const double us = (bench::threadCpuMs() - began) * 1000;
            totalUs += us;
            worstUs = std::max(worstUs, us);
        }
        chunks += kChunks;
        benchmark::DoNotOptimize(pieces.chunks().size());
    }
    const double perChunk = totalUs / double(std::max<qint64>(chunks, 1));
    state.counters["us_per_chunk"] = perChunk;
    state.counters["worst_us"] = worstUs;
    bench::Verdicts::atMost(state, "script output chunk at the cap, mean (cpu)", perChunk, kBoundUs, "us",
        { "script output, one chunk converted" });
    bench::Verdicts::atMost(state, "script output chunk at the cap, worst (cpu)", worstUs, kBoundUs, "us",
        { "script output, one chunk converted" });
}
BENCHMARK(followedScriptAtTheCap)->Unit(benchmark::kMillisecond)->Iterations(3);

// The anchor: one chunk's text with its colours applied, nothing else.
void oneChunkConverted(benchmark::State &state)
{
    ensureApp();
    bench::RealisticSessions sessions;
    const QString text = output(sessions, kChunkBytes);
    int seed = 0;
    double totalUs = 0;
    qint64 runs = 0;
    for (auto _ : state) {
        const double began = bench::threadCpuMs();
        const AttributedText converted = BashToolText::ansiAttributed(text + QString::number(++seed), paint());
        totalUs += (bench::threadCpuMs() - began) * 1000;
        ++runs;
        benchmark::DoNotOptimize(converted.text().size());
    }
    bench::Verdicts::anchor("script output, one chunk converted", totalUs / double(std::max<qint64>(runs, 1)), "us");
}
BENCHMARK(oneChunkConverted)->Unit(benchmark::kMicrosecond);

} // namespace
