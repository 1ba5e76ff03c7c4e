// Board blocks: 200 mixed blocks (paragraphs and items, a folding section,
// a copy box and a command line each) laid out again at a new width with warm
// Markdown caches, as a window resize asks of every shown block (bound 50 ms);
// and a media row's 24-megapixel thumbnail repainted from the thumbnail cache
// (bound 1 ms).

#include "BenchApplication.h"
#include "store/board/BoardListEntry.h"
#include "ui/board/blocks/BoardBlockElement.h"
#include "ui/board/list/BoardCellEnvironment.h"
#include "ui/board/media/BoardThumbnailCache.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace halvery;

namespace {

BoardBlock mixedBlock(int index)
{
    const qint64 first = qint64(index) * 30;
    qint64 line = first;
    QList<ListRun> runs;
    runs << ListRun { ListRun::Text { QStringLiteral("**Step %1.** The change in `src/area%1/Module.cpp` keeps the "
                                                     "*old* behaviour; see https://example.com/pull/%1.")
                                          .arg(index),
        line, false } };
    line += 2;
    QList<ListItem> items;
    for (int i = 0; i < 3; ++i) {
        ListItem item;
        item.line = line++;
        item.marker = QStringLiteral("-");
        item.text = QStringLiteral("Checked `case%1` against the ~~old~~ fixture and the new one").arg(i);
        items << item;
    }
    runs << ListRun { ListRun::List { items, false } };
    BoardBlock block;
    block.line = first;
    block.segments << SegmentView { SegmentView::Markdown { first, runs } };
    line += 1;
    const QList<ListRun> sectionRuns { ListRun { ListRun::Text {
        QStringLiteral("Details of step %1, with a second sentence that wraps in a narrow column.").arg(index), line + 1,
        false } } };
    block.segments << SegmentView { SegmentSection { line + 1, QStringLiteral("Details %1").arg(index), sectionRuns } };
    line += 4;
    block.segments << SegmentView { SegmentCopy { line, QStringLiteral("npm test -- --grep step%1\nnpm run lint").arg(index) } };
    line += 4;
    block.segments << SegmentView { SegmentRun { line, QStringLiteral("make check STEP=%1").arg(index) } };
    return block;
}

void BM_MixedBlocksAtNewWidth(benchmark::State &state)
{
    bench::offscreenApplication();
    BoardCellEnvironment environment;
    std::vector<std::unique_ptr<BoardBlockElement>> elements;
    for (int b = 0; b < 200; ++b) {
        elements.push_back(std::make_unique<BoardBlockElement>(
            BoardListBlock { QStringLiteral("block-%1").arg(b), b, false, mixedBlock(b), {} }, environment,
            BoardElementChanged {}));
        (void)elements.back()->layOut(600);
        (void)elements.back()->layOut(640);
    }
    double width = 600;
    for (auto _ : state) {
        width = width == 600 ? 640 : 600;
        for (const auto &element : elements)
            benchmark::DoNotOptimize(element->layOut(width));
    }
    state.counters["bound_ms"] = 50;
}
BENCHMARK(BM_MixedBlocksAtNewWidth)->Unit(benchmark::kMillisecond);

void BM_LargeThumbnailRepaint(benchmark::State &state)
{
    bench::offscreenApplication();
    QImage photo(6000, 4000, QImage::Format_RGB32); // 24 megapixels
    photo.fill(QColor(40, 120, 160));
    const QSizeF size(480, 320);
    QImage target(960, 640, QImage::Format_ARGB32_Premultiplied);
    // The first paint scales the photo once; repaints find it in the cache.
    (void)BoardThumbnailCache::shared().thumbnail(QStringLiteral("photo.jpg"), 1, photo, size, 2.0);
    for (auto _ : state) {
        const QPixmap pixmap = BoardThumbnailCache::shared().thumbnail(QStringLiteral("photo.jpg"), 1, photo, size, 2.0);
        QPainter painter(&target);
        painter.drawPixmap(QRectF(QPointF(0, 0), size), pixmap, QRectF(QPointF(0, 0), pixmap.size()));
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["bound_ms"] = 1;
}
BENCHMARK(BM_LargeThumbnailRepaint)->Unit(benchmark::kMillisecond);

} // namespace
