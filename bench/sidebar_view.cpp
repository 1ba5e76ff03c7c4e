// The sidebar column of a 320 × 900 window over 2,000 sessions on three
// servers: a title-filter keystroke to the repainted list, one session's
// update to the repainted list, and one 120-point scroll frame. Each case
// reports its mean time per iteration and the worst one ("worst_ms").

#include "BenchApplication.h"
#include "store/StoreSamples.h"
#include "store/hub/HubFixture.h"
#include "store/shell/ShellState.h"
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

struct Sidebar
{
    Sidebar()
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
            QList<SessionInfo> sessions;
            for (int i = 0; i < (s == 0 ? 668 : 666); ++i) {
                SessionInfo info = sampleInfo(QStringLiteral("s%1-%2").arg(s).arg(i), now - i * 60'000.0);
                info.cwd = QStringLiteral("/work/project-%1").arg(i % 24);
                info.title = QStringLiteral("Task %1 on the %2 module").arg(i).arg(i % 7);
                info.progress = QStringLiteral("Reading **file %1**\nRunning the tests").arg(i);
                if (i % 5 == 0)
                    info.status = SessionStatus::working;
                sessions.append(info);
            }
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

    HubFixture f;
    ServerHub *hub = nullptr;
    PaneModeMemory memory;
    ShellState shell { &memory, 0, &f.clock };
    std::unique_ptr<SidebarColumn> column;
    QImage frame;
};

Sidebar &sidebar()
{
    static Sidebar *s = new Sidebar;
    return *s;
}

void report(benchmark::State &state, const std::string &name, double worstMs)
{
    state.counters["worst_ms"] = worstMs;
    bench::Verdicts::atMost(state, name + ", worst (cpu)", worstMs, 16, "ms");
}

void BM_TitleFilterKeystroke(benchmark::State &state)
{
    Sidebar &s = sidebar();
    const QStringList queries { QStringLiteral("task 1"), QStringLiteral("task 12") };
    qsizetype n = 0;
    double worst = 0;
    for (auto _ : state) {
        const double cpu = bench::threadCpuMs();
        s.shell.setSidebarQuery(queries[n++ % 2]);
        s.shell.commitSidebarTitleQuery();
        s.list()->rebuildNow();
        s.paint();
        worst = std::max(worst, bench::threadCpuMs() - cpu);
    }
    s.shell.setSidebarQuery(QString());
    s.list()->rebuildNow();
    report(state, "sidebar title-filter keystroke to the repainted list", worst);
}
BENCHMARK(BM_TitleFilterKeystroke)->Unit(benchmark::kMillisecond);

void BM_OneSessionUpdate(benchmark::State &state)
{
    Sidebar &s = sidebar();
    ServerConnection *c = s.hub->connections()[1];
    qint64 n = 0;
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SessionInfo info = *c->store().session(QStringLiteral("s1-3"));
        info.progress = QStringLiteral("Step %1").arg(++n);
        s.f.stackOf(c).source->yieldJson(wire::encodeJson(ServerToApp { ServerToApp::Session { info } }));
        QCoreApplication::sendPostedEvents(); // the store applies it
        state.ResumeTiming();
        const double cpu = bench::threadCpuMs();
        QCoreApplication::processEvents(); // the queued rebuild
        (void)s.list()->rows(); // (already rebuilt: nothing more)
        s.paint();
        worst = std::max(worst, bench::threadCpuMs() - cpu);
    }
    report(state, "sidebar session update to the repainted list", worst);
}
BENCHMARK(BM_OneSessionUpdate)->Unit(benchmark::kMillisecond);

void BM_ScrollFrame(benchmark::State &state)
{
    Sidebar &s = sidebar();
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
    report(state, "sidebar 120-point scroll frame", worst);
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMillisecond);

} // namespace
