// Board list logic: what the coordinator and the height estimates cost on a live board.
//  - `update(entries:)` after one block edit in a 1,000-block board: row ids matched
//    against the shown blocks, the diff, and the apply on a list that only records it
//    (bound 5 ms);
//  - estimates of 2,000 entries at a new width (bound 2 ms).

#include "store/board/BoardListEntry.h"
#include "ui/board/list/BoardListCoordinator.h"
#include "ui/board/list/BoardListPlatformList.h"
#include "ui/board/list/BoardRegistry.h"
#include "ui/board/list/BoardRowHeightEstimator.h"

#include <QtCore/QCoreApplication>

#include "support/Verdicts.h"

#include <benchmark/benchmark.h>

using namespace halvery;

namespace {

// A block of a paragraph and a list of three options, `salt` changing its text.
BoardListEntry generatedBlock(qint64 index, int salt)
{
    const qint64 line = index * 6;
    QList<ListItem> items;
    for (int i = 0; i < 3; ++i) {
        ListItem item;
        item.line = line + 2 + i;
        item.marker = QStringLiteral("-");
        item.answer = QStringLiteral("%1-%2").arg(index).arg(i);
        item.text = QStringLiteral("Option %1 of block %2: run the checks and review the output").arg(i).arg(index);
        items.append(item);
    }
    BoardBlock block;
    block.line = line;
    block.segments.append(SegmentView { SegmentMarkdown { line,
        { ListRun { ListRunText { QStringLiteral("Step %1 (%2): check src/module%1/File.cpp before merging, then "
                                                 "write down what changed and why.")
                                      .arg(index)
                                      .arg(salt),
              line, false } },
            ListRun { ListRunList { items, true } } } } });
    return BoardListEntry { BoardListBlock { QStringLiteral("block-%1").arg(index), index, index > 0, block, {} } };
}

QList<BoardListEntry> generatedEntries(qsizetype count, qsizetype edited = -1, int salt = 0)
{
    QList<BoardListEntry> entries;
    entries.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        entries.append(generatedBlock(i, i == edited ? salt : 0));
    return entries;
}

// A list that takes the entries and keeps a fixed viewport.
class RecordingList final : public BoardListPlatformList
{
public:
    void apply(const QList<BoardListEntry> &entries, const ChatListDiff &) override { count = entries.size(); }
    void scroll(const BoardListScrollTarget &) override { }
    [[nodiscard]] std::optional<ChatVisibleRow> frame(const QString &) const override { return std::nullopt; }
    [[nodiscard]] ChatScroll::Geometry geometry() const override { return { 0, 800, 100'000, 800, 1000 }; }
    [[nodiscard]] QList<ChatVisibleRow> visibleRows() const override { return {}; }
    [[nodiscard]] QSet<QString> liveRowIDs() const override { return {}; }
    void heightsChanged(const QStringList &) override { }
    qsizetype count = 0;
};

void BM_UpdateAfterOneBlockEdit(benchmark::State &state)
{
    BoardRegistry registry;
    BoardListCoordinator coordinator(QStringLiteral("bench"), registry);
    RecordingList list;
    coordinator.attach(&list);
    coordinator.update(generatedEntries(1000));
    const QList<BoardListEntry> a = generatedEntries(1000, 500, 1);
    const QList<BoardListEntry> b = generatedEntries(1000, 500, 2);
    bool flip = false;
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        coordinator.update(flip ? a : b);
        flip = !flip;
        benchmark::DoNotOptimize(list.count);
    }
    coordinator.detach(&list);
    bench::Verdicts::atMost(
        state, "board list update after one block edit, 1,000 entries", loopCpu.msPerIteration(state), 5, "cpu ms");
}
BENCHMARK(BM_UpdateAfterOneBlockEdit)->Unit(benchmark::kMillisecond);

void BM_Estimates2000AtANewWidth(benchmark::State &state)
{
    const QList<BoardListEntry> entries = generatedEntries(2000);
    double width = 600;
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        width += 1;
        double total = 0;
        for (const BoardListEntry &entry : entries)
            total += BoardRowHeightEstimator::estimate(entry, width, 15);
        benchmark::DoNotOptimize(total);
    }
    bench::Verdicts::atMost(
        state, "board list estimates, 2,000 entries at a new width", loopCpu.msPerIteration(state), 2, "cpu ms");
}
BENCHMARK(BM_Estimates2000AtANewWidth)->Unit(benchmark::kMillisecond);

} // namespace
