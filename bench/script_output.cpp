// A followed script with 1 MiB of output receives 200 chunks of 4 KB of
// coloured test output: the GUI work per chunk (µs) of the output store and
// the panel's 40-line pieces (only the pieces from the last complete one are
// made again; once the store cuts at its cap, also the piece the cut fell in).
// Bound 2 ms per chunk. The anchor: converting one chunk's text alone.

#include "store/app/ScriptOutputStore.h"
#include "ui/subagents/ScriptOutputChunks.h"
#include "ui/tools/BashToolText.h"

#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>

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

// About `bytes` of test-runner output, lines of 60 to 90 characters, every
// tenth one coloured.
QString output(int bytes, int seed)
{
    QString out;
    int i = seed;
    while (out.size() < bytes) {
        if (i % 10 == 0)
            out += QStringLiteral("\x1b[32mPASS\x1b[0m src/ui/module%1/Component%1.test.tsx (%2 ms)\n").arg(i).arg(i % 97);
        else
            out += QStringLiteral("  ✓ renders the state %1 of the component with its default props (%2 ms)\n").arg(i).arg(i % 13);
        ++i;
    }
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
    QList<QString> incoming;
    for (int i = 0; i < kChunks; ++i)
        incoming << output(kChunkBytes, 100'000 + i * 60);
    double totalUs = 0;
    qint64 chunks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ScriptOutputStore store;
        ScriptOutputChunks pieces;
        store.apply({ session, task, output(1'048'576, 0), true, false, true });
        pieces.setText(store.output(session, task).text, paint());
        state.ResumeTiming();
        const auto began = std::chrono::steady_clock::now();
        for (const QString &text : incoming) {
            store.apply({ session, task, text, false, false, true });
            pieces.setText(store.output(session, task).text, paint());
        }
        totalUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began).count();
        chunks += kChunks;
        benchmark::DoNotOptimize(pieces.chunks().size());
    }
    const double perChunk = totalUs / double(std::max<qint64>(chunks, 1));
    state.counters["us_per_chunk"] = perChunk;
    state.SetLabel(QStringLiteral("bound %1 us: %2").arg(kBoundUs).arg(perChunk <= kBoundUs ? "met" : "missed").toStdString());
}
BENCHMARK(followedScriptAtTheCap)->Unit(benchmark::kMillisecond)->Iterations(3);

// The anchor: one chunk's text with its colours applied, nothing else.
void oneChunkConverted(benchmark::State &state)
{
    ensureApp();
    const QString text = output(kChunkBytes, 7);
    int seed = 0;
    for (auto _ : state) {
        const AttributedText converted = BashToolText::ansiAttributed(text + QString::number(++seed), paint());
        benchmark::DoNotOptimize(converted.text().size());
    }
}
BENCHMARK(oneChunkConverted)->Unit(benchmark::kMicrosecond);

} // namespace
