// Board blocks: 200 mixed blocks (paragraphs and items, a folding section,
// a copy box and a command line each) laid out again at a new width with warm
// Markdown caches, as a window resize asks of every shown block (bound 50 ms);
// a media row's 24-megapixel thumbnail repainted from the thumbnail cache
// (bound 1 ms); and a 50-page PDF from its bytes to the viewer's first page
// (bound 150 ms), with the longest stall of the GUI thread while the pages
// draw (bound 8 ms: a 1-ms timer's longest gap, as it stands and less the
// thread's waits for a core within it, and each event the GUI thread
// handles, split into the viewer's first show, page draws and scrolls, with
// the longest event of each kind printed as "EVENT" lines) and the page cache
// after every page was drawn once (bound 64 MB).

#include "BenchApplication.h"
#include "store/board/BoardListEntry.h"
#include "store/board/BoardMediaCache.h"
#include "support/Verdicts.h"
#include "ui/board/BoardPdfDecoder.h"
#include "ui/board/blocks/BoardBlockElement.h"
#include "ui/board/flow/BoardFlow.h"
#include "ui/board/list/BoardCellEnvironment.h"
#include "ui/board/media/BoardPdfView.h"
#include "ui/board/media/BoardThumbnailCache.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QMetaEnum>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QPixmap>
#include <QtGui/QWindow>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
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
        QStringLiteral("Details of step %1, with a second sentence that wraps in a narrow column.").arg(index),
        line + 1, false } } };
    block.segments << SegmentView { SegmentSection { line + 1, QStringLiteral("Details %1").arg(index), sectionRuns } };
    line += 4;
    block.segments << SegmentView { SegmentCopy {
        line, QStringLiteral("npm test -- --grep step%1\nnpm run lint").arg(index) } };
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
    const double cpu = bench::threadCpuMs();
    const quint64 builds = BoardFlow::buildCount();
    for (auto _ : state) {
        width = width == 600 ? 640 : 600;
        for (const auto &element : elements)
            benchmark::DoNotOptimize(element->layOut(width));
    }
    const double perPass = (bench::threadCpuMs() - cpu) / double(state.iterations());
    state.counters["cpu ms"] = perPass;
    state.counters["flow builds per pass"] = double(BoardFlow::buildCount() - builds) / double(state.iterations());
    state.counters["bound_ms"] = 50;
    bench::Verdicts::atMost(state, "200 mixed blocks laid out at a new width", perPass, 50, "cpu ms");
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
    const double cpu = bench::threadCpuMs();
    for (auto _ : state) {
        const QPixmap pixmap
            = BoardThumbnailCache::shared().thumbnail(QStringLiteral("photo.jpg"), 1, photo, size, 2.0);
        QPainter painter(&target);
        painter.drawPixmap(QRectF(QPointF(0, 0), size), pixmap, QRectF(QPointF(0, 0), pixmap.size()));
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["bound_ms"] = 1;
    state.counters["cache MB"] = double(BoardThumbnailCache::shared().bytes()) / (1024.0 * 1024.0);
    bench::Verdicts::atMost(state, "24-megapixel thumbnail repainted",
        (bench::threadCpuMs() - cpu) / double(state.iterations()), 1, "cpu ms");
}
BENCHMARK(BM_LargeThumbnailRepaint)->Unit(benchmark::kMillisecond);

// A document of `pages` A4 pages of text with a heading and a table's rules each.
QByteArray documentPages(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    const QRect page = painter.viewport();
    QFont heading = painter.font();
    heading.setPointSize(18);
    QFont body = painter.font();
    body.setPointSize(10);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.setFont(heading);
        painter.drawText(QPointF(page.width() * 0.1, page.height() * 0.08), QStringLiteral("Section %1").arg(i + 1));
        painter.setFont(body);
        const double line = page.height() / 70.0;
        for (int l = 0; l < 40; ++l)
            painter.drawText(QPointF(page.width() * 0.1, page.height() * 0.12 + l * line),
                QStringLiteral("%1.%2 The board keeps its blocks, sections and media rows while the session writes.")
                    .arg(i + 1)
                    .arg(l + 1));
        for (int r = 0; r <= 6; ++r)
            painter.drawLine(QPointF(page.width() * 0.1, page.height() * (0.72 + r * 0.03)),
                QPointF(page.width() * 0.9, page.height() * (0.72 + r * 0.03)));
    }
    painter.end();
    return bytes;
}

// The longest time the GUI thread went without turning, from a 1-ms timer's
// gaps; and the longest gap less the thread's waits for a core within it
// (on a shared machine other processes take the core for tens of
// milliseconds: what is left is the time the thread ran or was blocked).
class StallProbe
{
public:
    explicit StallProbe(bench::TimedApplication &app)
        : m_app(app)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const double coreWait = m_app.coreWaitMs();
            const double gap = double(now - m_last) / 1e6 - 1;
            m_worstMs = std::max(m_worstMs, gap);
            m_worstHeldMs = std::max(m_worstHeldMs, gap - (coreWait - m_lastCoreWait));
            m_last = now;
            m_lastCoreWait = coreWait;
        });
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_lastCoreWait = m_app.coreWaitMs();
        m_timer.start();
    }
    [[nodiscard]] double worstMs() const { return m_worstMs; }
    [[nodiscard]] double worstHeldMs() const { return m_worstHeldMs; }

private:
    bench::TimedApplication &m_app;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    double m_lastCoreWait = 0;
    double m_worstMs = 0;
    double m_worstHeldMs = 0;
};

// Turns the event loop until `done` holds (or 10 s pass).
template <class Done> void turnUntil(Done done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// The GUI thread's work while the viewer shows and draws its pages, timed one
// event at a time (and the benchmark's own direct calls), split by step: the
// first show (the viewer made and shown until its first page is drawn), page
// draws (a page's image handed over, the next page asked for, the repaints)
// and scrolls (the scroll bar moved on). Keeps the longest of each kind: the
// time it held the thread (wall time less the waits for a core, which on a
// shared machine are most of a long wall time), its wall time and its CPU.
class EventSplit
{
public:
    enum class Step { firstShow, pageDraws, scrolls, newWindow };
    struct Longest
    {
        double heldMs = 0;
        double wallMs = 0;
        double cpuMs = 0;
    };

    explicit EventSplit(bench::TimedApplication &app)
        : m_app(app)
    {
        m_app.timesEvents = true;
        m_app.onEvent = [this](const bench::TimedApplication::Event &event) {
            if (m_recording)
                note(stepOf(event), kindOf(event), { event.heldMs(), event.wallMs, event.cpuMs });
        };
    }
    ~EventSplit()
    {
        m_app.onEvent = nullptr;
        m_app.timesEvents = false;
    }
    EventSplit(const EventSplit &) = delete;
    EventSplit &operator=(const EventSplit &) = delete;

    // One pass: the first show until `setFirstShowDone`, then the page draws
    // and scrolls until `end`.
    void begin()
    {
        m_recording = true;
        m_firstShowDone = false;
        m_windowOnly = false;
    }
    // Everything until `end` counts as a new window's first show and paint.
    void beginWindow()
    {
        begin();
        m_windowOnly = true;
    }
    void setFirstShowDone() { m_firstShowDone = true; }
    void end() { m_recording = false; }

    // A call the benchmark makes itself, outside any event.
    template <class Call> void call(Step step, const std::string &kind, Call &&work)
    {
        const double cpu = bench::TimedApplication::cpuMs();
        const double coreWait = m_app.coreWaitMs();
        QElapsedTimer timer;
        timer.start();
        work();
        const double wall = double(timer.nsecsElapsed()) / 1e6;
        note(step, kind,
            { std::max(0.0, wall - (m_app.coreWaitMs() - coreWait)), wall, bench::TimedApplication::cpuMs() - cpu });
    }

    [[nodiscard]] Longest longest(Step step) const
    {
        Longest worst;
        for (const auto &[key, figure] : m_longest) {
            if (key.first == step)
                worst = max(worst, figure);
        }
        return worst;
    }
    // Per kind: "EVENT page draws / repaint: 0.52 ms held (9.80 wall, 0.50 cpu)
    // longest; held median 0.20, 95th 0.41 of 150".
    void print() const
    {
        static const char *const steps[] = { "first show", "page draws", "scrolls", "new window" };
        for (const auto &[key, figure] : m_longest) {
            std::vector<double> held = m_held.at(key);
            std::sort(held.begin(), held.end());
            const auto at = [&held](double share) { return held[std::size_t(share * double(held.size() - 1))]; };
            std::printf(
                "EVENT %s / %s: %.2f ms held (%.2f wall, %.2f cpu) longest; held median %.2f, 95th %.2f of %zu\n",
                steps[int(key.first)], key.second.c_str(), figure.heldMs, figure.wallMs, figure.cpuMs, at(0.5),
                at(0.95), held.size());
        }
    }

private:
    Step stepOf(const bench::TimedApplication::Event &event) const
    {
        if (m_windowOnly)
            return Step::newWindow;
        if (!m_firstShowDone)
            return Step::firstShow;
        // Everything the moved scroll bar sets off: its own events and the layout.
        return event.type == QEvent::MetaCall || event.type == QEvent::UpdateRequest || event.type == QEvent::Paint
            ? Step::pageDraws
            : Step::scrolls;
    }
    static std::string kindOf(const bench::TimedApplication::Event &event)
    {
        const std::string receiver = event.receiverClass;
        if (event.type == QEvent::MetaCall)
            return receiver == "halvery::BoardPdfView" ? "next page asked" : "page handed over (" + receiver + ")";
        if (event.type == QEvent::UpdateRequest || event.type == QEvent::Paint)
            return "repaint";
        const char *type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event.type);
        return receiver + "/" + (type ? type : std::to_string(int(event.type)));
    }
    static Longest max(const Longest &a, const Longest &b)
    {
        return { std::max(a.heldMs, b.heldMs), std::max(a.wallMs, b.wallMs), std::max(a.cpuMs, b.cpuMs) };
    }
    void note(Step step, const std::string &kind, const Longest &figure)
    {
        Longest &longest = m_longest[{ step, kind }];
        longest = max(longest, figure);
        m_held[{ step, kind }].push_back(figure.heldMs);
    }

    bench::TimedApplication &m_app;
    bool m_recording = false;
    bool m_firstShowDone = false;
    bool m_windowOnly = false;
    std::map<std::pair<Step, std::string>, Longest> m_longest;
    std::map<std::pair<Step, std::string>, std::vector<double>> m_held;
};

void BM_PdfToFirstPage(benchmark::State &state)
{
    bench::TimedApplication &app = bench::offscreenApplication();
    BoardMediaCache::installDecoder(std::make_shared<BoardPdfDecoder>());
    const QByteArray bytes = documentPages(50);
    double worstFirst = 0;
    double worstStall = 0;
    double worstHeldStall = 0;
    qint64 worstCache = 0;
    EventSplit split(app);
    // The sheet's window, shown and painted once: its first paint (a new
    // backing store faulted in page by page, the style's first pass) is the
    // window's, measured on its own, not the viewer's. Each pass then shows
    // a new viewer in it, as the sheet shows one over its frame.
    QWidget window;
    window.resize(820, 1000);
    split.beginWindow();
    split.call(EventSplit::Step::newWindow, "window shown", [&] { window.show(); });
    turnUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    QCoreApplication::processEvents();
    split.end();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // What the media cache's worker does with the fetched bytes.
        const BoardMediaContent content = BoardMediaCache::decode(bytes, BoardMediaCache::Kind::pdf,
            BoardMediaCache::kDefaultMemoryLimitBytes, BoardMediaCache::decoder().get());
        const auto *pdf = content.as<BoardMediaContent::Pdf>();
        if (!pdf || pdf->firstPage.isNull()) {
            state.SkipWithError("the document did not open");
            return;
        }
        StallProbe probe(app);
        split.begin();
        std::unique_ptr<BoardPdfView> view;
        QSet<int> drawn;
        split.call(EventSplit::Step::firstShow, "viewer made and shown", [&] {
            view = std::make_unique<BoardPdfView>(
                pdf->document, double(pdf->firstPage.height()) / pdf->firstPage.width(), &window);
            QObject::connect(
                view.get(), &BoardPdfView::pageRendered, view.get(), [&drawn](int index) { drawn.insert(index); });
            view->setGeometry(window.rect());
            view->show();
        });
        turnUntil([&] { return drawn.contains(0); });
        worstFirst = std::max(worstFirst, double(timer.nsecsElapsed()) / 1e6);
        split.setFirstShowDone();
        // Every page drawn once, from the top to the end.
        QScrollBar *bar = view->verticalScrollBar();
        for (int page = 1; page < view->pageCount(); ++page) {
            split.call(EventSplit::Step::scrolls, "scroll bar moved",
                [&] { bar->setValue(int(view->pageRect(page).top() - view->pageRect(0).top())); });
            turnUntil([&] { return drawn.contains(page); });
        }
        worstCache = std::max(worstCache, view->cachedBytes());
        worstStall = std::max(worstStall, probe.worstMs());
        worstHeldStall = std::max(worstHeldStall, probe.worstHeldMs());
        split.end();
        view.reset();
    }
    split.print();
    const EventSplit::Longest worst[] = { split.longest(EventSplit::Step::firstShow),
        split.longest(EventSplit::Step::pageDraws), split.longest(EventSplit::Step::scrolls) };
    state.counters["first page ms"] = worstFirst;
    state.counters["stall ms"] = worstStall;
    state.counters["stall less core waits ms"] = worstHeldStall;
    state.counters["cache MB"] = double(worstCache) / (1024.0 * 1024.0);
    state.counters["first show event ms"] = worst[0].heldMs;
    state.counters["page draw event ms"] = worst[1].heldMs;
    state.counters["scroll event ms"] = worst[2].heldMs;
    bench::Verdicts::atMost(state, "50-page PDF to its first page", worstFirst, 150, "ms");
    bench::Verdicts::atMost(state, "longest GUI-thread stall while PDF pages draw", worstStall, 8, "ms");
    bench::Verdicts::anchor("longest GUI-thread stall while PDF pages draw, wall", worstStall, "ms");
    bench::Verdicts::atMost(state, "longest GUI-thread stall while PDF pages draw, core waits left out", worstHeldStall,
        8, "ms", { "longest GUI-thread stall while PDF pages draw, wall" });
    static const char *const names[] = { "PDF viewer's first show", "PDF page draws", "PDF scrolls" };
    for (int step = 0; step < 3; ++step) {
        const std::string wall = std::string(names[step]) + ", wall";
        const std::string cpu = std::string(names[step]) + ", CPU";
        bench::Verdicts::anchor(wall, worst[step].wallMs, "ms");
        bench::Verdicts::anchor(cpu, worst[step].cpuMs, "cpu ms");
        std::vector<std::string> anchors { wall, cpu };
        if (step == 0)
            anchors.push_back("a new 820 x 1000 window's first paint");
        bench::Verdicts::atMost(state, std::string("longest GUI-thread event, core waits left out: ") + names[step],
            worst[step].heldMs, 8, "ms", anchors);
    }
    bench::Verdicts::anchor(
        "a new 820 x 1000 window's first paint", split.longest(EventSplit::Step::newWindow).heldMs, "ms");
}
BENCHMARK(BM_PdfToFirstPage)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
