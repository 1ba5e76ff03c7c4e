// The painted board list of a 2,000-entry board in a 1000×800 list, from estimates:
// - scroll frames of 120 points through 6,000 points, each with its layout and paint
//   (bound: 16 ms worst, 4 ms mean);
// - settling the measured heights while anchored mid-list: the flushes run and the
//   anchored row's largest move on screen (bound 0.5 pt);
// - one block edit applied mid-list, from the coordinator's update through the paint
//   (bound 8 ms).

#include "BenchApplication.h"
#include "net/Clock.h"
#include "support/Verdicts.h"
#include "ui/board/list/BoardListCoordinator.h"
#include "ui/board/list/BoardRegistry.h"
#include "ui/board/list/BoardRowHeightCache.h"
#include "ui/board/list/BoardTableList.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace halvery;

namespace {

BoardListEntry generatedBlock(qint64 index, int salt = 0)
{
    const qint64 line = index * 4;
    QString text = QStringLiteral("Step %1 (%2): the board keeps its rows and its place while the session writes, ")
                       .arg(index)
                       .arg(salt);
    for (int i = 0; i < int(index % 5); ++i)
        text += QStringLiteral("and a little more text on the step so that rows differ in height, ");
    text += QStringLiteral("see /work/src/step%1.cpp.").arg(index);
    BoardBlock block;
    block.line = line;
    block.segments.append(SegmentView { SegmentMarkdown { line, { ListRun { ListRunText { text, line, false } } } } });
    return BoardListEntry { BoardListBlock { QStringLiteral("block-%1").arg(index), index, index > 0, block, {} } };
}

QList<BoardListEntry> generatedEntries(qsizetype count, qsizetype edited = -1, int salt = 0)
{
    QList<BoardListEntry> entries;
    for (qsizetype i = 0; i < count; ++i)
        entries.append(generatedBlock(i, i == edited ? salt : 0));
    return entries;
}

struct Fixture
{
    QApplication &app = bench::offscreenApplication();
    BoardRegistry registry;
    BoardRowHeightCache cache;
    BoardListCoordinator coordinator { QStringLiteral("bench"), registry };
    BoardTableList list { QStringLiteral("bench"), &coordinator, nullptr, Clock::system(), &cache };
    QImage canvas { 1000, 800, QImage::Format_ARGB32_Premultiplied };

    Fixture()
    {
        list.resize(1000, 800);
        list.show();
        BoardCellEnvironment env;
        env.sessionID = QStringLiteral("bench");
        list.configure(env, 10);
        coordinator.attach(&list);
        coordinator.update(generatedEntries(2000));
    }
    void paint()
    {
        QPainter painter(&canvas);
        list.viewport()->render(&painter);
    }
};

void BM_ScrollFrames(benchmark::State &state)
{
    double worst = 0;
    double total = 0;
    int frames = 0;
    for (auto _ : state) {
        Fixture f;
        QCoreApplication::processEvents();
        for (double y = 0; y <= 6000; y += 120) {
            const double cpu = bench::threadCpuMs();
            f.list.setOffset(y);
            f.paint();
            const double ms = bench::threadCpuMs() - cpu;
            worst = std::max(worst, ms);
            total += ms;
            ++frames;
        }
    }
    state.counters["worst_ms"] = worst;
    state.counters["mean_ms"] = frames ? total / frames : 0;
    bench::Verdicts::atMost(state, "board list scroll frames, worst (cpu)", worst, 16, "ms");
    bench::Verdicts::atMost(state, "board list scroll frames, mean (cpu)", frames ? total / frames : 0, 4, "ms");
}
BENCHMARK(BM_ScrollFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SettleWhileAnchored(benchmark::State &state)
{
    double largestMove = 0;
    int flushes = 0;
    for (auto _ : state) {
        Fixture f;
        f.list.scroll(BoardListScrollTarget::offset(30000));
        const QString anchored = f.list.visibleRows().first().id;
        const double before = f.list.rowRect(anchored).top();
        // Rows above the view get measured as the reader scrolls back through them.
        for (int step = 0; step < 40; ++step) {
            f.list.layoutCells();
            QCoreApplication::processEvents();
            ++flushes;
            largestMove = std::max(largestMove, std::abs(f.list.rowRect(anchored).top() - before));
        }
    }
    state.counters["flushes"] = flushes;
    state.counters["anchor_move_pt"] = largestMove;
    bench::Verdicts::atMost(state, "board list settling while anchored, largest move", largestMove, 0.5, "pt");
}
BENCHMARK(BM_SettleWhileAnchored)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OneBlockEditMidList(benchmark::State &state)
{
    Fixture f;
    f.list.scroll(BoardListScrollTarget::row(QStringLiteral("block-1000")));
    QCoreApplication::processEvents();
    int salt = 0;
    double worst = 0;
    for (auto _ : state) {
        const QList<BoardListEntry> entries = generatedEntries(2000, 1000, ++salt);
        const double cpu = bench::threadCpuMs();
        f.coordinator.update(entries);
        f.paint();
        worst = std::max(worst, bench::threadCpuMs() - cpu);
    }
    state.counters["worst_ms"] = worst;
    bench::Verdicts::atMost(state, "board list block edit mid-list, worst (cpu)", worst, 8, "ms");
}
BENCHMARK(BM_OneBlockEditMidList)->Unit(benchmark::kMillisecond);

} // namespace
