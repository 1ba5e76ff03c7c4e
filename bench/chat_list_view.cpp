// The painted chat list of a 10,000-item session in a 1000×800 pane, through the whole
// road (session state, grouping, entries, coordinator, list, cells, paint):
// - scroll frames of 120 points through 4,000 points (worst and mean ms per frame, with
//   the paint of the frame);
// - re-measuring at a new width until every row settled: the worst frame, the resize's own
//   or one of the idle passes that re-estimate the rows away from the view (ms);
// - 100 streamed appends while pinned (ms per append, with the paint: the first after the
//   load, the worst of the others and the mean of all);
// - the largest move of the anchored row while rows above re-measure (points, to 0.001).
// The same on a realistic chat of the shared generator (replies of 1-4 KB with tables and
// code, Bash and Read runs with long results), each frame timed with the events it posts
// (posted events processed inside the timed step, the window repainting what changed),
// with verdicts (and the share of the viewport each frame painted anew, the rest of the
// window's repaint only moved): wheel steps mean <= 4 ms
// and none over 16 ms; scroll-bar jumps <= 16 ms; streamed appends <= 8 ms each.

#include "ChatPaneBench.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/prefs/AppPreferences.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "support/RealisticSessions.h"
#include "support/Verdicts.h"
#include "ui/chat/ChatListPane.h"
#include "ui/chat/ChatPane.h"
#include "ui/chat/list/ChatListView.h"
#include "ui/chat/list/ChatRows.h"
#include "ui/chat/rows/WorkingStatus.h"
#include "wire/messages/DecodeMessage.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace halvery;
using namespace halvery::test;

namespace {

QString textOf(int i)
{
    static const QString words
        = QStringLiteral("the chat keeps its place while long replies stream in and rows above are measured again ");
    QString text;
    const int sentences = i % 2 == 0 ? 1 : 1 + (i * 7) % 6;
    for (int s = 0; s < sentences; ++s)
        text += words.repeated(1 + (i + s) % 3) + u'\n';
    if (i % 9 == 1)
        text += QStringLiteral("```\nlet x = %1\n```\n").arg(i);
    return text.trimmed();
}

QList<ChatItem> chatOf(int count, int from = 0)
{
    QList<ChatItem> chat;
    // A long chat comes from the decoder with room to grow, as a frame's does.
    chat.reserve(count >= kChatRoomFrom ? count + count / 4 : count);
    for (int i = from; i < from + count; ++i) {
        ChatItem it = item(QStringLiteral("m%1").arg(i), i % 2 == 0 ? ChatItemKind::person : ChatItemKind::claude,
            1'700'000'000'000.0 + i * 1000.0);
        it.text = textOf(i);
        chat << it;
    }
    return chat;
}

struct Pane : bench::ChatPaneHost
{
    explicit Pane(bool realistic = false)
    {
        chat = realistic ? bench::RealisticSessions().chat(10'000, QStringLiteral("m")) : chatOf(10'000);
        setChat();
        // The pane shows its chat before the reader scrolls or resizes: the first paint's
        // one-time costs (font engines, glyph caches) are paid here, as in the app.
        paint();
    }
    void setChat()
    {
        f.store->state(QStringLiteral("s")).setChat(chat);
        pane->listPane()->refresh();
        list().layoutCells();
    }
    // Paints the list into a canvas kept across frames, as a window's backing store is.
    void paint()
    {
        QWidget *viewport = list().viewport();
        if (image.width() < viewport->width() || image.height() < viewport->height())
            image = QImage(viewport->size(), QImage::Format_ARGB32_Premultiplied);
        viewport->render(&image);
    }
    QString firstVisibleRow()
    {
        const ChatScroll::Geometry g = list().geometry();
        for (const ChatVisibleRow &row : list().visibleRows()) {
            if (row.minY >= g.visibleMinY)
                return row.id;
        }
        return {};
    }

    QList<ChatItem> chat;
    QImage image;
};

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void scrollFrames(benchmark::State &state)
{
    Pane p;
    double worst = 0;
    double total = 0;
    int frames = 0;
    for (auto _ : state) {
        p.list().scroll(ChatListScrollTarget::bottom());
        p.list().layoutCells();
        for (double moved = 0; moved < 4000; moved += 120) {
            QElapsedTimer timer;
            timer.start();
            p.list().setOffset(p.list().offset() - 120);
            p.paint();
            const double ms = msSince(timer);
            worst = std::max(worst, ms);
            total += ms;
            ++frames;
        }
    }
    state.counters["worst_ms"] = worst;
    state.counters["mean_ms"] = total / std::max(1, frames);
}

void newWidth(benchmark::State &state)
{
    Pane p;
    double worst = 0;
    int passes = 0;
    int width = 1000;
    for (auto _ : state) {
        width = width == 1000 ? 820 : 1000;
        QElapsedTimer timer;
        timer.start();
        p.window.resize(width, 800);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        p.list().layoutCells();
        p.paint();
        worst = std::max(worst, msSince(timer));
        // The window's own repaint after the resize (a new backing store, every widget) is
        // the platform's: the list's paint above stands for it.
        QCoreApplication::sendPostedEvents();
        // Rows away from the view settle in idle passes, one turn of the event loop each,
        // every one a frame of its own.
        while (p.list().staleHeightCount() > 0) {
            timer.start();
            QCoreApplication::processEvents();
            p.paint();
            worst = std::max(worst, msSince(timer));
            ++passes;
        }
    }
    state.counters["worst_ms"] = worst;
    state.counters["idle_passes"] = double(passes) / double(state.iterations());
}

void streamedAppends(benchmark::State &state)
{
    Pane p;
    double first = 0;
    double worst = 0;
    double total = 0;
    int appends = 0;
    int next = 10'000;
    p.chat.clear(); // the session's chat is the only copy, as in the app
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            const QList<ChatItem> streamed = chatOf(1, next++);
            QElapsedTimer timer;
            timer.start();
            // As the store applies a streamed item: merged into the session's chat in
            // place, then the pane's scheduled refresh.
            p.f.store->state(QStringLiteral("s")).mergeChat(streamed);
            p.pane->listPane()->refresh();
            p.list().layoutCells();
            p.paint();
            const double ms = msSince(timer);
            // The first item after the session loaded also pays the session's one-time
            // work (its id index, the first regrouping after the whole grouping): shown
            // on its own beside the worst of the others.
            if (appends == 0)
                first = ms;
            else
                worst = std::max(worst, ms);
            total += ms;
            ++appends;
            QCoreApplication::sendPostedEvents();
        }
    }
    state.counters["first_ms"] = first;
    state.counters["worst_ms"] = worst;
    state.counters["mean_ms"] = total / std::max(1, appends);
}

void anchoredRowMove(benchmark::State &state)
{
    Pane p;
    double largest = 0;
    for (auto _ : state) {
        p.list().scroll(ChatListScrollTarget::bottom());
        p.list().layoutCells();
        // The reader scrolls up, as the wheel does: the list leaves the end.
        p.list().coordinator()->userScrolling(true);
        for (int step = 0; step < 17; ++step) {
            p.list().setOffset(p.list().offset() - 120);
            p.list().layoutCells();
        }
        p.list().coordinator()->userScrolling(false);
        QCoreApplication::processEvents();
        const QString row = p.firstVisibleRow();
        const double before = p.list().rowRect(row).top();
        // Rows above change: their texts grow and they are measured again.
        for (int i = 9'000; i < 9'060; ++i)
            p.chat[i].text += QStringLiteral("\nmore text that makes the row taller than before");
        p.setChat();
        for (int step = 0; step < 10; ++step) {
            p.list().setOffset(p.list().offset() - 120);
            p.list().setOffset(p.list().offset() + 120);
            largest = std::max(largest, std::abs(p.list().rowRect(row).top() - before));
        }
        largest = std::max(largest, std::abs(p.list().rowRect(row).top() - before));
    }
    // Counters print with SI prefixes ("465.661p" is 4.66e-10 pt): round away the
    // floating-point noise of the offset arithmetic so a still row reads 0.
    state.counters["largest_move_pt"] = std::round(largest * 1000) / 1000;
}

// ---------------------------------------------------------------- realistic

// The viewport's paints: how many and how much of it they covered.
struct PaintCount : QObject
{
    explicit PaintCount(const ChatListView &list)
        : viewport(list.viewport())
        , repaintedBefore(list.repaintedArea())
    {
        viewport->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == viewport && event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                area += double(r.width()) * r.height();
        }
        return false;
    }
    // The share of a whole viewport per frame the window asked to repaint.
    double share(int frames) const
    {
        return area / std::max(1.0, double(viewport->width()) * viewport->height() * std::max(1, frames));
    }
    // The share of a whole viewport per frame the list painted anew (the rest it moved).
    double repaintedShare(const ChatListView &list, int frames) const
    {
        return (list.repaintedArea() - repaintedBefore)
            / std::max(1.0, double(viewport->width()) * viewport->height() * std::max(1, frames));
    }
    QWidget *viewport;
    double repaintedBefore = 0;
    int paints = 0;
    double area = 0;
};

// The idle time between two frames: a turn of the event loop, and the repaint of what
// that turn changed (the window paints before the next input arrives).
void idle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// One frame: the step, the events it posts, and the window's own repaint of what the
// step changed (the update request it posted paints into the window's backing store);
// the GUI thread's CPU milliseconds (the wall time of a loaded machine counts its
// waits too).
template <class Step> double frameMs(Pane &p, Step &&step)
{
    const double cpu = bench::threadCpuMs();
    step();
    QCoreApplication::sendPostedEvents();
    return bench::threadCpuMs() - cpu;
}

void realisticWheelSteps(benchmark::State &state)
{
    Pane p(true);
    PaintCount painted(p.list());
    double worst = 0;
    double total = 0;
    int frames = 0;
    int over = 0;
    for (auto _ : state) {
        p.list().scroll(ChatListScrollTarget::bottom());
        p.list().layoutCells();
        QCoreApplication::processEvents();
        for (double moved = 0; moved < 40'000; moved += 120) {
            const double ms = frameMs(p, [&] { p.list().setOffset(p.list().offset() - 120); });
            worst = std::max(worst, ms);
            total += ms;
            over += ms > 16 ? 1 : 0;
            ++frames;
            // The idle time between two wheel steps.
            idle();
        }
    }
    const double mean = total / std::max(1, frames);
    state.counters["worst_ms"] = worst;
    state.counters["mean_ms"] = mean;
    state.counters["frames_over_16ms"] = over;
    state.counters["frames"] = frames;
    state.counters["painted_share"] = painted.share(frames);
    state.counters["repainted_share"] = painted.repaintedShare(p.list(), frames);
    if (painted.paints == 0)
        state.SkipWithError("the window never repainted the list");
    bench::Verdicts::frames("chat wheel steps, realistic, mean (cpu)", frames);
    bench::Verdicts::atMost(
        state, "chat wheel steps, realistic, mean (cpu)", mean, 4, "ms", { "chat wheel steps, small rows" });
    bench::Verdicts::frames("chat wheel steps, realistic, frames over 16 ms (cpu)", frames);
    bench::Verdicts::atMost(state, "chat wheel steps, realistic, frames over 16 ms (cpu)", over, 0, "frames");
}

void smallWheelSteps(benchmark::State &state)
{
    Pane p;
    PaintCount painted(p.list());
    double total = 0;
    int frames = 0;
    for (auto _ : state) {
        p.list().scroll(ChatListScrollTarget::bottom());
        p.list().layoutCells();
        QCoreApplication::processEvents();
        for (double moved = 0; moved < 40'000; moved += 120) {
            total += frameMs(p, [&] { p.list().setOffset(p.list().offset() - 120); });
            ++frames;
            idle();
        }
    }
    state.counters["mean_ms"] = total / std::max(1, frames);
    state.counters["painted_share"] = painted.share(frames);
    state.counters["repainted_share"] = painted.repaintedShare(p.list(), frames);
    bench::Verdicts::anchor("chat wheel steps, small rows", total / std::max(1, frames), "ms");
}

void realisticJumps(benchmark::State &state)
{
    Pane p(true);
    PaintCount painted(p.list());
    double worst = 0;
    int jumps = 0;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            const ChatScroll::Geometry g = p.list().geometry();
            const double to = (g.contentHeight - g.containerHeight) * double((i * 7) % 20) / 19.0;
            worst = std::max(worst, frameMs(p, [&] { p.list().setOffset(to); }));
            ++jumps;
            idle();
        }
    }
    state.counters["worst_ms"] = worst;
    state.counters["painted_share"] = painted.share(jumps);
    state.counters["repainted_share"] = painted.repaintedShare(p.list(), jumps);
    bench::Verdicts::frames("chat scroll-bar jumps, realistic, worst (cpu)", jumps);
    bench::Verdicts::atMost(state, "chat scroll-bar jumps, realistic, worst (cpu)", worst, 16, "ms");
}

void realisticAppends(benchmark::State &state)
{
    Pane p(true);
    bench::RealisticSessions generator(7);
    double worst = 0;
    double total = 0;
    int appends = 0;
    int next = 0;
    p.chat.clear();
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            QList<ChatItem> streamed = generator.turn(next, QStringLiteral("x"));
            for (ChatItem &item : streamed)
                item.at += 1e10;
            for (const ChatItem &item : std::as_const(streamed)) {
                const double ms = frameMs(p, [&] {
                    p.f.store->state(QStringLiteral("s")).mergeChat({ item });
                    p.pane->listPane()->refresh();
                    p.list().layoutCells();
                });
                if (appends > 0)
                    worst = std::max(worst, ms);
                total += ms;
                ++appends;
                idle();
            }
        }
    }
    state.counters["worst_ms"] = worst;
    state.counters["mean_ms"] = total / std::max(1, appends);
    bench::Verdicts::frames("chat streamed appends, realistic, worst after the first (cpu)", std::max(0, appends - 1));
    bench::Verdicts::atMost(state, "chat streamed appends, realistic, worst after the first (cpu)", worst, 8, "ms");
}

} // namespace

BENCHMARK(realisticWheelSteps)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(smallWheelSteps)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(realisticJumps)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(realisticAppends)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(scrollFrames)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(newWidth)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(streamedAppends)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(anchoredRowMove)->Iterations(1)->Unit(benchmark::kMillisecond);
