// The painted single-item chat rows, cell by cell:
// - laying out 1,000 mixed replies (text, code, tables, lists) at a new width with warm
//   Markdown caches (rows per second; bound 5,000), beside the anchor of laying out the same
//   count of one-paragraph plain texts;
// - painting 10,000 mixed rows (prompts, replies, notices) already laid out (rows per second);
// - painting a prompt with four 12-MP thumbnails after its first paint (ms; bound 1).

#include "BenchApplication.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/images/ChatImageCache.h"
#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/chat/list/ChatCellStyle.h"
#include "ui/chat/list/ChatListEntry.h"
#include "ui/chat/list/ChatTextElement.h"
#include "ui/chat/rows/NoticeRowCell.h"
#include "ui/chat/rows/PersonBubbleCell.h"
#include "ui/chat/rows/ReplyRowCell.h"
#include "ui/theme/AppLook.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include "support/Verdicts.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace halvery;
using namespace halvery::test;

namespace {

// The remainder of the index by four picks the Markdown shape: numbered list, code block, table or
// bullets, so 1,000 consecutive indexes give 250 of each. The index also goes into the text, which
// keeps the rows from being identical. For i = 6 the remainder is 2: a table with the numbers 6
// and 7.
QString replyText(int i)
{
    switch (i % 4) {
    case 0:
        return QStringLiteral(
            "The list **re-tiles** rows whose measured height differs, number %1.\n\n1. heights change in one "
            "batch\n2. the coordinator holds the row at the top\n3. nothing jumps")
            .arg(i);
    case 1:
        return QStringLiteral(
            "Run this:\n\n```cpp\nfor (int i = 0; i < %1; ++i)\n    list.layOut(width + i);\n```\n\nThen "
            "compare the figures.")
            .arg(i);
    case 2:
        return QStringLiteral(
            "| Row | Height | Note |\n|:--|--:|:-:|\n| %1 | 44 | estimate |\n| %2 | 61 | measured after the "
            "first paint |\n\nThe table above lists both.")
            .arg(i)
            .arg(i + 1);
    default:
        return QStringLiteral(
            "- a point about caching\n- a point with `inline code` and [a link](https://example.org)\n- "
            "the last point, %1, which is long enough to wrap in a column of ordinary width")
            .arg(i);
    }
}

// Wraps one item as a row of its own under the item's id, with default context and cost, which is
// the form the cells' configure takes.
ChatListEntry entryOf(const ChatItem &item)
{
    ChatRowModel model;
    model.id = item.id;
    model.items = { item };
    return ChatListEntry::row(model, ChatRowContext {}, ChatRowCost {});
}

// What the cells need to be configured and painted. The environment keeps plain pointers into the
// store fixture, so the store must live as long as any use of the environment; being declared
// first, it is also destroyed last.
struct Fixture
{
    Fixture()
    {
        // Comes first because Qt needs its application object before fonts are used.
        bench::offscreenApplication();
        AppStore::Config config;
        // The cast makes the whole product 64-bit: 512 * 1024 * 1024 is 536,870,912.
        config.imageCache = std::make_shared<ChatImageCache>(nullptr, qint64(512) * 1024 * 1024);
        store = std::make_unique<StoreFixture>(config);
        environment.store = store->store.get();
        environment.typography = AppLook::current().typography();
        environment.clock = &store->clock;
    }
    std::unique_ptr<StoreFixture> store;
    ChatCellEnvironment environment;
};

// Built on the first call and then shared by the benchmarks of this process, so images stored by
// one stay in the same cache for the next.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

void replyLayoutAtNewWidth(benchmark::State &state)
{
    Fixture &f = fixture();
    std::vector<std::unique_ptr<ReplyRowCell>> cells;
    for (int i = 0; i < 1000; ++i) {
        ChatItem it = item(QStringLiteral("c%1").arg(i));
        it.text = replyText(i);
        auto cell = std::make_unique<ReplyRowCell>();
        cell->configure(entryOf(it), QStringLiteral("s"), f.environment);
        // This untimed layout at 700 warms the caches, so the loop measures a change of width and
        // not the first layout.
        cell->layOut(700);
        cells.push_back(std::move(cell));
    }
    double width = 700;
    // Created after the cells, to keep their set-up out of the CPU figure.
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        // The cells stand at 700, so the first pass uses 701, the next 700 again. No pass repeats
        // the width before it, which a cell could answer without laying out.
        width = width == 700 ? 701 : 700;
        for (auto &cell : cells)
            benchmark::DoNotOptimize(cell->layOut(width));
    }
    // With UseRealTime this rate is per second of wall time, while the verdict below counts CPU
    // time; the two can differ on a busy machine.
    state.counters["rows_per_s"]
        = benchmark::Counter(double(cells.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
    // 1,000 cells in 200 CPU ms make exactly 5,000 rows per second, the bound. The floor of 1e-9
    // avoids a division by zero.
    bench::Verdicts::atLeast(state, "mixed replies laid out at a new width (cpu)",
        double(cells.size()) / std::max(1e-9, loopCpu.msPerIteration(state) / 1e3), 5000, "rows/s",
        { "plain paragraphs laid out at a new width (cpu)" });
}
BENCHMARK(replyLayoutAtNewWidth)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: one plain paragraph per row, laid out at a new width.
void plainTextLayoutAnchor(benchmark::State &state)
{
    Fixture &f = fixture();
    std::vector<ChatTextElement> texts;
    const QFont font = ChatCellStyle::font(f.environment, TextStyle::body);
    for (int i = 0; i < 1000; ++i) {
        texts.emplace_back(ChatCellStyle::plain(
            QStringLiteral("The list re-tiles rows whose measured height differs from the estimate, number %1.").arg(i),
            font, Qt::black));
        texts.back().layOut(668);
    }
    double width = 668;
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        // Alternates from the width of the set-up layout, as the mixed replies do, so both figures
        // measure the same kind of change.
        width = width == 668 ? 669 : 668;
        for (auto &text : texts)
            benchmark::DoNotOptimize(text.layOut(width));
    }
    state.counters["rows_per_s"]
        = benchmark::Counter(double(texts.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
    // The mixed replies' verdict refers to this anchor by the same string, so both must change
    // together.
    bench::Verdicts::anchor("plain paragraphs laid out at a new width (cpu)",
        double(texts.size()) / std::max(1e-9, loopCpu.msPerIteration(state) / 1e3), "rows/s");
}
BENCHMARK(plainTextLayoutAnchor)->Unit(benchmark::kMillisecond)->UseRealTime();

void paintMixedRows(benchmark::State &state)
{
    Fixture &f = fixture();
    std::vector<std::unique_ptr<ChatRowCell>> cells;
    for (int i = 0; i < 10'000; ++i) {
        std::unique_ptr<ChatRowCell> cell;
        ChatItem it;
        // Prompts, replies and notices take turns. Replies get the indexes 1, 4, 7, 10 and so on,
        // whose remainders by four are 1, 0, 3, 2, so all four text shapes still occur.
        switch (i % 3) {
        case 0:
            it = person(QStringLiteral("p%1").arg(i));
            it.text = QStringLiteral("Please look at row %1 and tell me why it moves.").arg(i);
            cell = std::make_unique<PersonBubbleCell>();
            break;
        case 1:
            it = item(QStringLiteral("c%1").arg(i));
            it.text = replyText(i);
            cell = std::make_unique<ReplyRowCell>();
            break;
        default:
            it = item(QStringLiteral("n%1").arg(i), ChatItemKind::notice);
            it.text = QStringLiteral("Compacted the conversation\nKept 12 messages, %1 tokens.").arg(i);
            cell = std::make_unique<NoticeRowCell>();
            break;
        }
        cell->configure(entryOf(it), QStringLiteral("s"), f.environment);
        cell->layOut(700);
        cells.push_back(std::move(cell));
    }
    // One canvas serves every row: they are painted over one another, and what exceeds 600 points
    // in height is cut off.
    QImage canvas(700, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&canvas);
        for (auto &cell : cells) {
            // Save and restore keep one row's clip and painter settings from reaching the next.
            painter.save();
            painter.setClipRect(QRectF(0, 0, 700, cell->height()));
            cell->paint(painter, 0, {});
            painter.restore();
        }
    }
    state.counters["rows_per_s"]
        = benchmark::Counter(double(cells.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(paintMixedRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void paintFourLargeThumbnails(benchmark::State &state)
{
    Fixture &f = fixture();
    ChatItem it = person(QStringLiteral("big"));
    it.text = QStringLiteral("Four photos");
    QList<ChatImage> images;
    for (int i = 0; i < 4; ++i) {
        const QString id = QStringLiteral("photo-%1").arg(i);
        // Four bytes a pixel make 48,000,000 bytes a photo, 192,000,000 for the four.
        QImage photo(4000, 3000, QImage::Format_RGB32);
        photo.fill(QColor(40 * i, 90, 160));
        // The decoded photo is stored under the id that the prompt's image carries, so no file has
        // to be read or decoded.
        f.store->store->imageCache().storeDecoded(id, photo);
        images << ChatImage { id, ImageMediaType::jpeg };
    }
    it.images = images;
    PersonBubbleCell cell;
    cell.configure(entryOf(it), QStringLiteral("s"), f.environment);
    cell.layOut(1000);
    // The height is known only after the layout, so the canvas is made after it.
    QImage canvas(1000, int(cell.height()), QImage::Format_ARGB32_Premultiplied);
    {
        // The braces end this painter before the loop, since an image can have only one active
        // painter at a time.
        QPainter first(&canvas);
        cell.paint(first, 0, {}); // the first paint scales each photo once
    }
    // Starts after the first paint, so the one-time scaling stays out of the verdict.
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        QPainter painter(&canvas);
        cell.paint(painter, 0, {});
    }
    bench::Verdicts::atMost(
        state, "a prompt with four 12-MP thumbnails repainted", loopCpu.msPerIteration(state), 1, "cpu ms");
}
// Times are shown in microseconds but the verdict is in milliseconds: its bound of 1 reads as
// 1,000 here.
BENCHMARK(paintFourLargeThumbnails)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
