// Board flow view: a block of 200 flowed rows (paragraphs, plain items and
// options with a line of body) laid out again at a new width, as a window
// resize asks of every shown block: flow pieces from the memo, the flowed
// text broken into lines at the width, and every row's and option's line
// rectangles, bands and frames (bound 8 ms). The anchor: the block's texts, plain and
// shaped once, broken into lines again at the new width by QTextLayout alone.

#include "BenchApplication.h"
#include "store/board/BoardListEntry.h"
#include "ui/board/blocks/BoardBlockElement.h"
#include "ui/board/list/BoardCellEnvironment.h"

#include "support/Verdicts.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QTextLayout>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace halvery;

namespace {

BoardBlock flowBlock()
{
    QList<ListRun> runs;
    qint64 line = 0;
    for (int g = 0; g < 40; ++g) {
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
            item.text = QStringLiteral("Checked `case%1` against the ~~old~~ fixture and the new one").arg(i);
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
    BoardBlock block;
    block.segments << SegmentView { SegmentView::Markdown { 0, runs } };
    return block;
}

void BM_FlowBlockAtNewWidth(benchmark::State &state)
{
    bench::offscreenApplication();
    const BoardBlock block = flowBlock();
    if (boardRows(std::get<SegmentMarkdown>(block.segments.first().value).runs, {}, 0).size() != 200)
        state.SkipWithError("the block is not 200 rows");
    BoardCellEnvironment environment;
    BoardBlockElement element(BoardListBlock { QStringLiteral("block-0"), 0, false, block, {} }, environment, {});
    (void)element.layOut(600);
    double width = 600;
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        width = width == 600 ? 640 : 600;
        benchmark::DoNotOptimize(element.layOut(width));
    }
    bench::Verdicts::atMost(state, "200-row block flowed at a new width", loopCpu.msPerIteration(state), 8, "cpu ms",
        { "the block's plain texts broken into lines" });
}
BENCHMARK(BM_FlowBlockAtNewWidth)->Unit(benchmark::kMillisecond);

// The anchor: one QTextLayout per row of the block's texts (without their marks), shaped
// once, broken into lines at the other width each time.
void BM_PlainTextsAtNewWidth(benchmark::State &state)
{
    bench::offscreenApplication();
    QStringList texts;
    for (int g = 0; g < 40; ++g) {
        texts << QStringLiteral("Part %1. The change in src/area%1/Module.cpp keeps the old behaviour; see "
                                "https://example.com/pull/%1.")
                     .arg(g);
        for (int i = 0; i < 2; ++i)
            texts << QStringLiteral("Checked case%1 against the old fixture and the new one").arg(i);
        for (int i = 0; i < 2; ++i)
            texts << QStringLiteral("Run npm test -- --grep part%1 and keep the result").arg(g)
                  << QStringLiteral("Takes about a minute.");
    }
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    const auto breakLines = [&layouts](double width) {
        double height = 0;
        for (const auto &layout : layouts) {
            layout->clearLayout();
            layout->beginLayout();
            for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, height));
                height += line.height();
            }
            layout->endLayout();
        }
        return height;
    };
    for (const QString &text : std::as_const(texts)) {
        layouts.push_back(std::make_unique<QTextLayout>(text, font));
        layouts.back()->setCacheEnabled(true);
    }
    (void)breakLines(600);
    double width = 600;
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        width = width == 600 ? 640 : 600;
        benchmark::DoNotOptimize(breakLines(width));
    }
    bench::Verdicts::anchor("the block's plain texts broken into lines", loopCpu.msPerIteration(state), "cpu ms");
}
BENCHMARK(BM_PlainTextsAtNewWidth)->Unit(benchmark::kMillisecond);

} // namespace
