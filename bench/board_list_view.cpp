// The painted board list in a 1000×800 list, from estimates, on a realistic board of
// 2,000 blocks (the shared generator: paragraphs, lists, sections with picks and nested
// sections, copy boxes, command runs and pictures, the tl;dr and todos above them),
// beside the anchor, the same on a board of 2,000 one-paragraph blocks:
// - scroll frames of 120 points through 6,000 points, each with its layout and paint
//   (bound: 16 ms worst, 4 ms mean);
// - settling the measured heights while anchored mid-list: the flushes run and the
//   anchored row's largest move on screen (bound 0.5 pt);
// - one block edit applied mid-list, from the coordinator's update through the paint
//   (bound 8 ms, half a frame).
// Every figure is the GUI thread's CPU time.

#include "BenchApplication.h"
#include "net/Clock.h"
#include "store/board/BoardListEntry.h"
#include "support/RealisticSessions.h"
#include "support/Verdicts.h"
#include "ui/board/list/BoardListCoordinator.h"
#include "ui/board/list/BoardRegistry.h"
#include "ui/board/list/BoardRowHeightCache.h"
#include "ui/board/list/BoardTableList.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace halvery;

namespace {

constexpr int kBlocks = 2000;

// The anchor's blocks: one paragraph each, a few lines long.
BoardListEntry smallBlock(qint64 index, int salt = 0)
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

QList<BoardListEntry> smallEntries(qsizetype edited = -1, int salt = 0)
{
    QList<BoardListEntry> entries;
    for (qsizetype i = 0; i < kBlocks; ++i)
        entries.append(smallBlock(i, i == edited ? salt : 0));
    return entries;
}

const BoardView &realisticBoard()
{
    static const BoardView board = bench::RealisticSessions(83).board(kBlocks);
    return board;
}

// The realistic board with block `edited` changed as the agent rewrites it: a
// sentence added to its first segment (a paragraph, or a section's title).
BoardView editedBoard(qsizetype edited, int salt)
{
    BoardView board = realisticBoard();
    const QString added = QStringLiteral(" Rewritten (%1): the parser keeps the last token.").arg(salt);
    SegmentView &segment = board.blocks[edited].segments.first();
    std::visit(
        [&](auto &s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, SegmentSection>)
                s.title += added;
            else if constexpr (std::is_same_v<S, SegmentRun>)
                s.command += added;
            else if constexpr (std::is_same_v<S, SegmentCopy>)
                s.text += added;
            else if constexpr (std::is_same_v<S, SegmentMedia>)
                s.caption += added;
            else if constexpr (std::is_same_v<S, SegmentMarkdown>)
                s.runs.append(ListRun { ListRunText { added, s.line, true } });
        },
        segment.value);
    return board;
}

QList<BoardListEntry> entriesOf(bool realistic, qsizetype edited = -1, int salt = 0)
{
    if (!realistic)
        return smallEntries(edited, salt);
    return BoardListEntries::build(edited < 0 ? realisticBoard() : editedBoard(edited, salt));
}

struct Fixture
{
    QApplication &app = bench::offscreenApplication();
    BoardRegistry registry;
    BoardRowHeightCache cache;
    BoardListCoordinator coordinator { QStringLiteral("bench"), registry };
    BoardTableList list { QStringLiteral("bench"), &coordinator, nullptr, Clock::system(), &cache };
    QImage canvas { 1000, 800, QImage::Format_ARGB32_Premultiplied };

    explicit Fixture(bool realistic)
    {
        list.resize(1000, 800);
        list.show();
        BoardCellEnvironment env;
        env.sessionID = QStringLiteral("bench");
        list.configure(env, 10);
        coordinator.attach(&list);
        coordinator.update(entriesOf(realistic));
    }
    void paint()
    {
        QPainter painter(&canvas);
        list.viewport()->render(&painter);
    }
};

// The row id of the block at `index`, as the coordinator assigned it.
QString blockRowID(const BoardListCoordinator &coordinator, qint64 index)
{
    for (const BoardListEntry &entry : coordinator.entries()) {
        if (const BoardListBlock *block = entry.as<BoardListBlock>(); block && block->index == index)
            return block->rowID;
    }
    return {};
}

void scrollFrames(benchmark::State &state, bool realistic)
{
    double worst = 0;
    double total = 0;
    int frames = 0;
    for (auto _ : state) {
        Fixture f(realistic);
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
    const double mean = frames ? total / frames : 0;
    state.counters["worst_ms"] = worst;
    state.counters["mean_ms"] = mean;
    if (!realistic) {
        bench::Verdicts::anchor("board list scroll frames, small blocks, worst (cpu)", worst, "ms");
        bench::Verdicts::anchor("board list scroll frames, small blocks, mean (cpu)", mean, "ms");
        return;
    }
    bench::Verdicts::atMost(state, "board list scroll frames, realistic, worst (cpu)", worst, 16, "ms",
        { "board list scroll frames, small blocks, worst (cpu)" });
    bench::Verdicts::atMost(state, "board list scroll frames, realistic, mean (cpu)", mean, 4, "ms",
        { "board list scroll frames, small blocks, mean (cpu)" });
}

void BM_SmallScrollFrames(benchmark::State &state)
{
    scrollFrames(state, false);
}
BENCHMARK(BM_SmallScrollFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RealisticScrollFrames(benchmark::State &state)
{
    scrollFrames(state, true);
}
BENCHMARK(BM_RealisticScrollFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RealisticSettleWhileAnchored(benchmark::State &state)
{
    double largestMove = 0;
    int flushes = 0;
    for (auto _ : state) {
        Fixture f(true);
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
    bench::Verdicts::atMost(
        state, "board list settling while anchored, realistic, largest move", largestMove, 0.5, "pt");
}
BENCHMARK(BM_RealisticSettleWhileAnchored)->Unit(benchmark::kMillisecond)->Iterations(1);

void blockEdit(benchmark::State &state, bool realistic)
{
    Fixture f(realistic);
    f.list.scroll(BoardListScrollTarget::row(blockRowID(f.coordinator, kBlocks / 2)));
    QCoreApplication::processEvents();
    f.paint();
    int salt = 0;
    double worst = 0;
    double total = 0;
    int edits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<BoardListEntry> entries = entriesOf(realistic, kBlocks / 2, ++salt);
        state.ResumeTiming();
        const double cpu = bench::threadCpuMs();
        f.coordinator.update(entries);
        f.paint();
        const double ms = bench::threadCpuMs() - cpu;
        worst = std::max(worst, ms);
        total += ms;
        ++edits;
    }
    state.counters["worst_ms"] = worst;
    state.counters["mean_ms"] = edits ? total / edits : 0;
    if (!realistic) {
        bench::Verdicts::anchor("board list block edit mid-list, small blocks, worst (cpu)", worst, "ms");
        return;
    }
    bench::Verdicts::atMost(state, "board list block edit mid-list, realistic, worst (cpu)", worst, 8, "ms",
        { "board list block edit mid-list, small blocks, worst (cpu)" });
}

void BM_SmallBlockEdit(benchmark::State &state)
{
    blockEdit(state, false);
}
BENCHMARK(BM_SmallBlockEdit)->Unit(benchmark::kMillisecond);

void BM_RealisticBlockEdit(benchmark::State &state)
{
    blockEdit(state, true);
}
BENCHMARK(BM_RealisticBlockEdit)->Unit(benchmark::kMillisecond);

} // namespace
