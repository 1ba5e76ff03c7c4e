// The subagent strip of a session with 400 subagent runs in its current turn,
// 20 of them running, offscreen: a clock tick (the visible figures painted
// again; bound 1 ms; the second's pulse frames are the pulse frame's and the
// 50 running's figures), a chat change (one run finishes: the store applies it,
// the strip rebuilds its content and lines and paints; bound 3 ms) and a pulse
// frame (the working glyphs repainted; bound 0.5 ms). Each is what the strip
// repaints on screen (its dirty parts, as the window would), not a render of the
// whole strip. With 50 of the runs running: a second of pulse frames and its
// clock tick, as a share of a core (bound 1.5 %). The anchor: painting the bare
// tool card the strip sits in.

#include "BenchApplication.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "support/Verdicts.h"
#include "ui/chat/rows/ToolCard.h"
#include "ui/status/WorkingPulseFrames.h"
#include "ui/subagents/SubagentStripList.h"
#include "ui/subagents/SubagentStripView.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

using namespace halvery;

namespace {

const QString kSession = QStringLiteral("S");

ChatItem runItem(int i, bool running, double start)
{
    ChatItem item;
    item.id = QStringLiteral("item-%1").arg(i);
    item.at = start + i * 1000.0;
    item.kind = ChatItemKind::tool;
    ToolCall call;
    call.useId = QStringLiteral("toolu_run_%1").arg(i);
    call.name = QStringLiteral("Agent");
    call.input = QStringLiteral("{}");
    item.tool = call;
    SubagentRun run;
    run.agentType = i % 2 ? QStringLiteral("Explore") : QStringLiteral("general-purpose");
    run.description = QStringLiteral("Look at part %1 of the parser and its callers").arg(i);
    run.model = QStringLiteral("claude-sonnet-4-5-20250929");
    run.startedAt = item.at;
    run.state = running ? SubagentState::running : SubagentState::done;
    if (!running)
        run.endedAt = item.at + 20'000;
    run.contextTokens = 30'000 + i;
    run.totalUsd = 0.12;
    item.subagent = run;
    return item;
}

// Counts the paints of the strip's list.
struct PaintCount : QObject
{
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

struct StripBench
{
    explicit StripBench(int runningEvery = 20)
    {
        bench::offscreenApplication();
        f = std::make_unique<test::StoreFixture>();
        f->windows.add(&shell);
        f->store->start();
        f->goOnline();
        SessionInfo info = test::sampleInfo(kSession);
        info.status = SessionStatus::working;
        f->source.yield(ServerToApp { ServerToApp::Sessions { { info } } });
        ChatItem prompt = test::person(QStringLiteral("p"));
        prompt.at = f->clock.nowMs() - 1'000'000;
        chat << prompt;
        for (int i = 0; i < 400; ++i)
            chat << runItem(i, i % runningEvery == 0, prompt.at + 1000);
        f->source.yield(ServerToApp { ServerToApp::Chat { kSession, chat, true } });
        f->drain();
        strip = std::make_unique<SubagentStripView>(*f->store, shell, kSession);
        strip->resize(800, strip->sizeHint().height());
        strip->show();
        QCoreApplication::processEvents();
        shell.subagents().applyDefault(kSession, strip->content());
        QCoreApplication::processEvents();
        strip->list()->viewport()->installEventFilter(&count);
    }
    // The posted repaints, painted as the window paints them.
    void paint() { QCoreApplication::processEvents(); }

    std::unique_ptr<test::StoreFixture> f;
    ShellState shell;
    QList<ChatItem> chat;
    std::unique_ptr<SubagentStripView> strip;
    PaintCount count;
};

void report(benchmark::State &state, const std::string &name, double totalMs, double boundMs)
{
    const double meanMs = totalMs / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["cpu_us"] = meanMs * 1000;
    bench::Verdicts::atMost(state, name, meanMs, boundMs, "cpu ms", { "the bare tool card painted" });
}

// The clock's second runs up to its last millisecond (its pulse frames painted, not
// timed); the tick is the last millisecond: the tick and what it repaints.
void tick(benchmark::State &state)
{
    StripBench b;
    double total = 0;
    bool ticked = true;
    for (auto _ : state) {
        b.f->clock.advance(SubagentStripView::kRunningTickMs - 1);
        b.paint();
        const quint64 ticks = b.strip->tickCount();
        const double cpu = bench::threadCpuMs();
        b.f->clock.advance(1);
        b.paint();
        total += bench::threadCpuMs() - cpu;
        ticked = ticked && b.strip->tickCount() == ticks + 1;
    }
    if (!ticked)
        state.SkipWithError("a timed millisecond held no tick");
    report(state, "subagent strip clock tick", total, 1);
}
BENCHMARK(tick)->Unit(benchmark::kMicrosecond);

void chatChange(benchmark::State &state)
{
    StripBench b;
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        // One running run finishes (or starts again): one item changes.
        ChatItem changed = b.chat[1 + (n % 20) * 20];
        changed.subagent->state = n % 40 < 20 ? SubagentState::done : SubagentState::running;
        changed.subagent->endedAt
            = changed.subagent->state == SubagentState::done ? std::optional<double>(changed.at + 5000) : std::nullopt;
        ++n;
        const double cpu = bench::threadCpuMs();
        b.f->source.yield(ServerToApp { ServerToApp::Chat { kSession, { changed }, false } });
        b.f->drain();
        b.paint();
        total += bench::threadCpuMs() - cpu;
    }
    report(state, "subagent strip chat change", total, 3);
}
BENCHMARK(chatChange)->Unit(benchmark::kMicrosecond);

void pulseFrame(benchmark::State &state)
{
    StripBench b;
    auto frames = WorkingPulseFrames::forClock(b.f->clock);
    double total = 0;
    for (auto _ : state) {
        const double cpu = bench::threadCpuMs();
        frames->frame();
        b.paint();
        total += bench::threadCpuMs() - cpu;
    }
    state.counters["pulsing"] = double(b.strip->list()->hasVisiblePulse());
    if (b.count.paints == 0)
        state.SkipWithError("the pulse painted nothing");
    report(state, "subagent strip pulse frame", total, 0.5);
}
BENCHMARK(pulseFrame)->Unit(benchmark::kMicrosecond);

// Fifty runs running, shown: a second of pulse frames and the clock's tick.
void fiftyRunningSecond(benchmark::State &state)
{
    StripBench b(8);
    double cpu = 0;
    int seconds = 0;
    for (auto _ : state) {
        const double before = bench::threadCpuMs();
        // The frames come at the drawn pulse's steps: each is painted as it comes.
        for (qint64 ms = 0; ms < 1000;) {
            const qint64 step = std::min(1000 - ms, b.f->clock.nextDueIn() < 0 ? 1000 : b.f->clock.nextDueIn());
            b.f->clock.advance(std::max<qint64>(step, 1));
            ms += std::max<qint64>(step, 1);
            b.paint();
        }
        cpu += bench::threadCpuMs() - before;
        ++seconds;
    }
    state.counters["paints/s"] = double(b.count.paints) / std::max(1, seconds);
    if (b.count.paints == 0)
        state.SkipWithError("nothing painted");
    bench::Verdicts::atMost(
        state, "subagent strip, 50 running, shown", cpu / std::max(1, seconds) / 10.0, 1.5, "% of a core");
}
BENCHMARK(fiftyRunningSecond)->Unit(benchmark::kMillisecond)->Iterations(5);

// The anchor: the card alone.
void bareCard(benchmark::State &state)
{
    bench::offscreenApplication();
    QImage image(800, 150, QImage::Format_ARGB32_Premultiplied);
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        QPainter p(&image);
        ToolCard::paint(p, QRectF(0, 0, 800, 150), false);
    }
    bench::Verdicts::anchor("the bare tool card painted", loopCpu.msPerIteration(state), "cpu ms");
}
BENCHMARK(bareCard)->Unit(benchmark::kMicrosecond);

} // namespace
