// The subagent strip of a session with 400 subagent runs in its current turn,
// 20 of them running, offscreen: a clock tick (the visible figures painted
// again; bound 1 ms), a chat change (one run finishes: the store applies it,
// the strip rebuilds its content and lines and paints; bound 3 ms) and a pulse
// frame (the working glyphs repainted; bound 0.5 ms). The anchor: painting the
// bare tool card the strip sits in.

#include "BenchApplication.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/SubagentPanelModel.h"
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

struct StripBench
{
    StripBench()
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
            chat << runItem(i, i % 20 == 0, prompt.at + 1000);
        f->source.yield(ServerToApp { ServerToApp::Chat { kSession, chat, true } });
        f->drain();
        strip = std::make_unique<SubagentStripView>(*f->store, shell, kSession);
        strip->resize(800, strip->sizeHint().height());
        strip->show();
        QCoreApplication::processEvents();
        shell.subagents().applyDefault(kSession, strip->content());
        QCoreApplication::processEvents();
        image = QImage(strip->size(), QImage::Format_ARGB32_Premultiplied);
    }
    void paint()
    {
        QCoreApplication::processEvents(); // the posted repaints
        strip->render(&image);
    }

    std::unique_ptr<test::StoreFixture> f;
    ShellState shell;
    QList<ChatItem> chat;
    std::unique_ptr<SubagentStripView> strip;
    QImage image;
};

void report(benchmark::State &state, double totalUs, double boundUs)
{
    const double meanUs = totalUs / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["us"] = meanUs;
    state.SetLabel(QStringLiteral("bound %1 us: %2").arg(boundUs).arg(meanUs <= boundUs ? "met" : "missed").toStdString());
}

void tick(benchmark::State &state)
{
    StripBench b;
    QElapsedTimer timer;
    double total = 0;
    for (auto _ : state) {
        timer.start();
        b.f->clock.advance(SubagentStripView::kRunningTickMs);
        b.paint();
        total += double(timer.nsecsElapsed()) / 1000.0;
    }
    report(state, total, 1000);
}
BENCHMARK(tick)->Unit(benchmark::kMicrosecond);

void chatChange(benchmark::State &state)
{
    StripBench b;
    QElapsedTimer timer;
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        // One running run finishes (or starts again): one item changes.
        ChatItem changed = b.chat[1 + (n % 20) * 20];
        changed.subagent->state = n % 40 < 20 ? SubagentState::done : SubagentState::running;
        changed.subagent->endedAt = changed.subagent->state == SubagentState::done
            ? std::optional<double>(changed.at + 5000)
            : std::nullopt;
        ++n;
        timer.start();
        b.f->source.yield(ServerToApp { ServerToApp::Chat { kSession, { changed }, false } });
        b.f->drain();
        b.paint();
        total += double(timer.nsecsElapsed()) / 1000.0;
    }
    report(state, total, 3000);
}
BENCHMARK(chatChange)->Unit(benchmark::kMicrosecond);

void pulseFrame(benchmark::State &state)
{
    StripBench b;
    auto frames = WorkingPulseFrames::forClock(b.f->clock);
    QElapsedTimer timer;
    double total = 0;
    for (auto _ : state) {
        timer.start();
        frames->frame();
        b.paint();
        total += double(timer.nsecsElapsed()) / 1000.0;
    }
    state.counters["pulsing"] = double(b.strip->list()->hasVisiblePulse());
    report(state, total, 500);
}
BENCHMARK(pulseFrame)->Unit(benchmark::kMicrosecond);

// The anchor: the card alone.
void bareCard(benchmark::State &state)
{
    bench::offscreenApplication();
    QImage image(800, 150, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        ToolCard::paint(p, QRectF(0, 0, 800, 150), false);
    }
}
BENCHMARK(bareCard)->Unit(benchmark::kMicrosecond);

} // namespace
