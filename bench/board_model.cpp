// Board model: what the board pane pays on every board update.
//  - building the list entries of a generated 2,000-line board of 60 blocks, with every
//    block's signature and every entry's content hash (bound 3 ms);
//  - the inline spans of every item text of that board, cold (a fresh cache each round).

#include "store/board/BoardListEntry.h"
#include "ui/board/BoardMarkdownCache.h"

#include <benchmark/benchmark.h>

using namespace halvery;

namespace {

// 60 blocks of a heading paragraph, a list of options with sub-runs, and text.
BoardView generatedBoard()
{
    BoardView board;
    qint64 line = 0;
    QStringList text;
    for (int b = 0; b < 60; ++b) {
        BoardBlock block;
        block.line = line;
        QList<ListRun> runs;
        runs << ListRun { ListRun::Text { QStringLiteral("**Step %1** — check `src/module%1/File.cpp` and "
                                                         "https://example.com/issues/%1 before merging.")
                                              .arg(b),
            line, false } };
        line += 2;
        QList<ListItem> items;
        for (int i = 0; i < 10; ++i) {
            ListItem item;
            item.line = line;
            item.marker = QStringLiteral("%1.").arg(i + 1);
            item.isOrdered = true;
            item.answer = QStringLiteral("%1%2").arg(b).arg(i);
            item.text = QStringLiteral("Option %1: run `npm test -- --grep case%1` then *review* the ~~old~~ output").arg(i);
            item.inner << ListRun { ListRun::Text { QStringLiteral("Details for option %1,\nover two lines.").arg(i),
                line + 1, false } };
            items << item;
            line += 3;
        }
        runs << ListRun { ListRun::List { items, true } };
        for (int p = 0; p < 1; ++p) {
            runs << ListRun { ListRun::Text { QStringLiteral("Closing note of block %1.").arg(b), line, true } };
            line += 1;
        }
        block.segments << SegmentView { SegmentView::Markdown { block.line, runs } };
        board.blocks << block;
    }
    for (qint64 i = 0; i < line; ++i)
        text << QStringLiteral("line %1").arg(i);
    board.text = text.join(u'\n');
    return board;
}

void BM_BuildEntries60Blocks(benchmark::State &state)
{
    const BoardView board = generatedBoard();
    for (auto _ : state) {
        const QList<BoardListEntry> entries = BoardListEntries::build(board);
        size_t hashes = 0;
        for (const BoardListEntry &entry : entries)
            hashes ^= entry.contentHash();
        benchmark::DoNotOptimize(hashes);
        if (entries.size() != 60)
            state.SkipWithError("unexpected entries");
    }
    state.counters["bound_ms"] = 3;
}
BENCHMARK(BM_BuildEntries60Blocks)->Unit(benchmark::kMillisecond);

void BM_InlineSpansCold(benchmark::State &state)
{
    const BoardView board = generatedBoard();
    QStringList texts;
    for (const QList<ListRun> &runs : board.textRuns()) {
        for (const BoardRunItem &item : allItems(runs, std::nullopt))
            texts << item.item.text;
    }
    for (auto _ : state) {
        BoardMarkdownCache cache;
        qsizetype spans = 0;
        for (const QString &text : texts)
            spans += cache.inlineSpans(text).size();
        benchmark::DoNotOptimize(spans);
    }
    state.counters["texts"] = double(texts.size());
}
BENCHMARK(BM_InlineSpansCold)->Unit(benchmark::kMillisecond);

} // namespace
