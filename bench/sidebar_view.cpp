// The sidebar column of a 320 × 900 window over 2,000 sessions on three
// servers: a title-filter keystroke to the repainted list, one session's
// update to the repainted list, and one 120-point scroll frame. Each case
// reports its mean time per iteration and the worst one ("worst_ms"), the
// GUI thread's CPU time: a frame is the step and the turn of the event loop
// after it, in which the list rebuilds and the window repaints (the scroll
// frame paints the list itself). A typed key and the title filter applied
// after the typing pause are frames of their own. The sessions are the shared generator's (titles of
// two to nine words, twelve project folders, mixed states, times spread over
// a month); the anchor is the same case over uniform sessions ("Task <n> on
// the <k> module", 24 folders). Bound: every frame within 16 ms.

#include "BenchApplication.h"
#include "store/StoreSamples.h"
#include "store/hub/HubFixture.h"
#include "store/shell/ShellState.h"
#include "support/RealisticSessions.h"
#include "ui/sidebar/SidebarColumn.h"
#include "ui/sidebar/SidebarListView.h"
#include "wire/coding/WireCoding.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include "support/Verdicts.h"

#include <benchmark/benchmark.h>

using namespace halvery;
using namespace halvery::test;

namespace {

// Sessions dealt to three servers: the generator's, or uniform ones.
QList<SessionInfo> sessionsOf(int server, bool realistic, double now)
{
    QList<SessionInfo> sessions;
    if (realistic) {
        static const QList<SessionInfo> all = bench::RealisticSessions(53).sessions(2000);
        const double shift = now - all.first().updatedAt;
        for (qsizetype i = server; i < all.size(); i += 3) {
            SessionInfo info = all[i];
            info.createdAt += shift;
            info.updatedAt += shift;
            if (info.lastReplyAt)
                *info.lastReplyAt += shift;
            if (info.workingSince)
                *info.workingSince += shift;
            sessions.append(info);
        }
        return sessions;
    }
    for (int i = 0; i < (server == 0 ? 668 : 666); ++i) {
        SessionInfo info = sampleInfo(QStringLiteral("s%1-%2").arg(server).arg(i), now - i * 60'000.0);
        info.cwd = QStringLiteral("/work/project-%1").arg(i % 24);
        info.title = QStringLiteral("Task %1 on the %2 module").arg(i).arg(i % 7);
        info.progress = QStringLiteral("Reading **file %1**\nRunning the tests").arg(i);
        if (i % 5 == 0)
            info.status = SessionStatus::working;
        sessions.append(info);
    }
    return sessions;
}

struct Sidebar
{
    explicit Sidebar(bool realistic)
        : realistic(realistic)
    {
        bench::offscreenApplication();
        QList<ServerEntry> entries;
        for (int s = 0; s < 3; ++s)
            entries.append(
                HubFixture::entry(QStringLiteral("s%1").arg(s), QStringLiteral("http://s%1.example:1").arg(s)));
        f.storeList(entries);
        hub = &f.build();
        f.windows.add(&shell);
        hub->startAll();
        for (ServerConnection *c : hub->connections())
            f.setOnline(c, true);
        const double now = f.clock.nowMs();
        for (int s = 0; s < 3; ++s) {
            const QList<SessionInfo> sessions = sessionsOf(s, realistic, now);
            if (s == 1)
                updated = sessions.at(3).id;
            f.feed(hub->connections()[s], wire::encodeJson(ServerToApp { ServerToApp::Sessions { sessions } }));
        }
        column = std::make_unique<SidebarColumn>(*hub, shell, nullptr, &f.clock);
        column->resize(320, 900);
        column->show();
        list()->rebuildNow();
        frame = QImage(list()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    SidebarListView *list() const { return column->list(); }
    // One frame of the list, as the window would paint it.
    void paint()
    {
        frame.fill(Qt::transparent);
        list()->viewport()->render(&frame);
    }

    bool realistic;
    HubFixture f;
    ServerHub *hub = nullptr;
    QString updated; // the session one update rewrites
    PaneModeMemory memory;
    ShellState shell { &memory, 0, &f.clock };
    std::unique_ptr<SidebarColumn> column;
    QImage frame;
};

Sidebar &sidebar(bool realistic)
{
    static Sidebar *uniform = nullptr;
    static Sidebar *generated = nullptr;
    Sidebar *&s = realistic ? generated : uniform;
    if (!s)
        s = new Sidebar(realistic);
    return *s;
}

// The realistic case's verdict, beside the uniform case's figure as its anchor.
void report(benchmark::State &state, const Sidebar &s, const std::string &name, double worstMs)
{
    state.counters["worst_ms"] = worstMs;
    const std::string anchor = name + ", uniform sessions, worst (cpu)";
    if (!s.realistic) {
        bench::Verdicts::anchor(anchor, worstMs, "ms");
        return;
    }
    bench::Verdicts::atMost(state, name + ", realistic, worst (cpu)", worstMs, 16, "ms", { anchor });
}

// A frame: the step, then the turn of the event loop that follows it (the
// queued rebuild, and the window's repaint of what changed).
template <class Step> double frameMs(Step &&step)
{
    const double cpu = bench::threadCpuMs();
    step();
    QCoreApplication::processEvents();
    return bench::threadCpuMs() - cpu;
}

// The key typed into the search field is one frame; the title filter applied
// after the typing pause is another.
void titleFilterKeystroke(benchmark::State &state, bool realistic)
{
    Sidebar &s = sidebar(realistic);
    // Words the titles hold: "parser" in the realistic ones, "task 1" in the uniform.
    const QStringList queries = realistic ? QStringList { QStringLiteral("pa"), QStringLiteral("parser") }
                                          : QStringList { QStringLiteral("task 1"), QStringLiteral("task 12") };
    qsizetype n = 0;
    double worstKey = 0;
    double worstApplied = 0;
    for (auto _ : state) {
        const QString query = queries[n++ % 2];
        worstKey = std::max(worstKey, frameMs([&] { s.shell.setSidebarQuery(query); }));
        worstApplied = std::max(worstApplied, frameMs([&] { s.shell.commitSidebarTitleQuery(); }));
    }
    s.shell.setSidebarQuery(QString());
    s.shell.commitSidebarTitleQuery();
    QCoreApplication::processEvents();
    state.counters["worst_applied_ms"] = worstApplied;
    report(state, s, "sidebar title-filter keystroke to the repainted list", worstKey);
    report(state, s, "sidebar title filter applied after the pause, to the repainted list", worstApplied);
}
void BM_TitleFilterKeystroke(benchmark::State &state)
{
    titleFilterKeystroke(state, false);
}
BENCHMARK(BM_TitleFilterKeystroke)->Unit(benchmark::kMillisecond);
void BM_RealisticTitleFilterKeystroke(benchmark::State &state)
{
    titleFilterKeystroke(state, true);
}
BENCHMARK(BM_RealisticTitleFilterKeystroke)->Unit(benchmark::kMillisecond);

void oneSessionUpdate(benchmark::State &state, bool realistic)
{
    Sidebar &s = sidebar(realistic);
    ServerConnection *c = s.hub->connections()[1];
    qint64 n = 0;
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SessionInfo info = *c->store().session(s.updated);
        info.progress = QStringLiteral("Step %1").arg(++n);
        s.f.stackOf(c).source->yieldJson(wire::encodeJson(ServerToApp { ServerToApp::Session { info } }));
        QCoreApplication::sendPostedEvents(); // the store applies it
        state.ResumeTiming();
        // The queued rebuild and the window's repaint.
        worst = std::max(worst, frameMs([] {}));
    }
    report(state, s, "sidebar session update to the repainted list", worst);
}
void BM_OneSessionUpdate(benchmark::State &state)
{
    oneSessionUpdate(state, false);
}
BENCHMARK(BM_OneSessionUpdate)->Unit(benchmark::kMillisecond);
void BM_RealisticOneSessionUpdate(benchmark::State &state)
{
    oneSessionUpdate(state, true);
}
BENCHMARK(BM_RealisticOneSessionUpdate)->Unit(benchmark::kMillisecond);

void scrollFrame(benchmark::State &state, bool realistic)
{
    Sidebar &s = sidebar(realistic);
    QScrollBar *bar = s.list()->verticalScrollBar();
    double worst = 0;
    for (auto _ : state) {
        const double cpu = bench::threadCpuMs();
        int next = bar->value() + 120;
        if (next > bar->maximum())
            next = 0;
        bar->setValue(next);
        s.paint();
        worst = std::max(worst, bench::threadCpuMs() - cpu);
    }
    report(state, s, "sidebar 120-point scroll frame", worst);
}
void BM_ScrollFrame(benchmark::State &state)
{
    scrollFrame(state, false);
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMillisecond);
void BM_RealisticScrollFrame(benchmark::State &state)
{
    scrollFrame(state, true);
}
BENCHMARK(BM_RealisticScrollFrame)->Unit(benchmark::kMillisecond);

} // namespace
