// Board model: what the board pane pays on every board update.
//  - building the list entries of a generated 2,000-line board of 60 blocks, with every
//    block's signature and every entry's content hash (bound 3 ms);
//  - the inline spans of every item text of that board, cold (a fresh cache each round);
//  - the flow pieces of a 150-row block built afresh with the Markdown cache warm (bound
//    10 ms), and served again from the memo (bound 20 µs).

#include "BenchApplication.h"
#include "store/board/BoardListEntry.h"
#include "ui/board/BoardMarkdownCache.h"
#include "ui/board/flow/BoardFlow.h"
#include "ui/markdown/ChatMarkdownTheme.h"

#include "support/Verdicts.h"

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
            item.text
                = QStringLiteral("Option %1: run `npm test -- --grep case%1` then *review* the ~~old~~ output").arg(i);
            item.inner << ListRun { ListRun::Text {
                QStringLiteral("Details for option %1,\nover two lines.").arg(i), line + 1, false } };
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
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        const QList<BoardListEntry> entries = BoardListEntries::build(board);
        size_t hashes = 0;
        for (const BoardListEntry &entry : entries)
            hashes ^= entry.contentHash();
        benchmark::DoNotOptimize(hashes);
        if (entries.size() != 60)
            state.SkipWithError("unexpected entries");
    }
    bench::Verdicts::atMost(
        state, "board entries of 60 blocks built and hashed", loopCpu.msPerIteration(state), 3, "cpu ms");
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

// A block of 150 rows: paragraphs, plain items and options with a line of body each, in
// groups of five, with inline marks, links and commands as boards carry them.
QList<ListRun> flowBlock()
{
    QList<ListRun> runs;
    qint64 line = 0;
    for (int g = 0; g < 30; ++g) {
        runs << ListRun { ListRun::Text { QStringLiteral("**Part %1.** The change in `src/area%1/Module.cpp` keeps the "
                                                         "*old* behaviour; see https://example.com/pull/%1.")
                                              .arg(g),
            line, g > 0 } };
        line += 2;
        QList<ListItem> plain;
        for (int i = 0; i < 2; ++i) {
            ListItem item;
            item.line = line++;
            item.marker = QStringLiteral("-");
            item.text = QStringLiteral("Checked `case%1` against the ~~old~~ fixture").arg(i);
            plain << item;
        }
        runs << ListRun { ListRun::List { plain, false } };
        QList<ListItem> options;
        for (int i = 0; i < 2; ++i) {
            ListItem item;
            item.line = line;
            item.marker = QStringLiteral("%1.").arg(i + 1);
            item.isOrdered = true;
            item.answer = QStringLiteral("%1.%2").arg(g).arg(i);
            item.text = QStringLiteral("Run `npm test -- --grep part%1` and keep the result").arg(g);
            item.inner << ListRun { ListRun::Text { QStringLiteral("Takes about a minute."), line + 1, false } };
            options << item;
            line += 2;
        }
        runs << ListRun { ListRun::List { options, true } };
    }
    return runs;
}

BoardFlowStyle flowStyle()
{
    BoardFlowStyle style;
    style.baseFont = ChatMarkdownTheme::resized(QFont(QStringLiteral("DejaVu Serif")), 15);
    style.titleFont = ChatMarkdownTheme::semibold(style.baseFont, 13);
    style.strongBaseFont = ChatMarkdownTheme::semibold(style.baseFont, 15);
    style.linkColor = QColor(0x20, 0x60, 0xD0);
    return style;
}

void BM_FlowPiecesBuilt(benchmark::State &state)
{
    bench::offscreenApplication();
    const QList<ListRun> runs = flowBlock();
    const BoardFlowStyle style = flowStyle();
    if (boardRows(runs, {}, 0).size() != 150)
        state.SkipWithError("the block is not 150 rows");
    (void)BoardFlow::pieces(runs, {}, 0, {}, style, std::nullopt); // warms the Markdown cache
    int round = 0;
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        // A pending passage no row holds makes another key each round: a build, no Markdown.
        const QList<BoardFlowPiece> pieces
            = BoardFlow::pieces(runs, {}, 0, {}, style, QStringLiteral("round %1").arg(++round));
        benchmark::DoNotOptimize(pieces);
    }
    bench::Verdicts::atMost(
        state, "flow pieces of a 150-row block built, Markdown warm", loopCpu.msPerIteration(state), 10, "cpu ms");
}
BENCHMARK(BM_FlowPiecesBuilt)->Unit(benchmark::kMillisecond);

void BM_FlowPiecesMemoHit(benchmark::State &state)
{
    bench::offscreenApplication();
    const QList<ListRun> runs = flowBlock();
    const BoardFlowStyle style = flowStyle();
    (void)BoardFlow::pieces(runs, {}, 0, {}, style, std::nullopt);
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        const QList<BoardFlowPiece> pieces = BoardFlow::pieces(runs, {}, 0, {}, style, std::nullopt);
        benchmark::DoNotOptimize(pieces);
    }
    bench::Verdicts::atMost(
        state, "flow pieces of a 150-row block from the memo", loopCpu.usPerIteration(state), 20, "cpu us");
}
BENCHMARK(BM_FlowPiecesMemoHit)->Unit(benchmark::kMicrosecond);

} // namespace
