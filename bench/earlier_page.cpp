// Loading all earlier rows of a 10,000-item session: one page of 10,000 rows
// arrives for a session whose 200 newest rows are shown in a 1000×800 chat
// pane, and goes the whole road on the GUI thread (store, grouping, entries,
// list, paint). A 1 ms timer measures the longest gap between its ticks from
// the page's arrival until the list has settled: the longest step that kept
// the GUI thread from drawing a frame, over all pages and for the first page
// of the process alone.
//
// Anchor in the same run: the same page applied to the store in one call with
// the pane refreshed at once (what a single step costs).

#include "ChatPaneBench.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/prefs/AppPreferences.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "ui/chat/ChatListPane.h"
#include "ui/chat/ChatPane.h"
#include "ui/chat/list/ChatListView.h"
#include "wire/coding/WireCoding.h"
#include "wire/messages/DecodeMessage.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "support/Verdicts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

using namespace halvery;
using namespace halvery::test;

namespace {

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

constexpr int kPage = 10'000;
constexpr int kNewest = 200;

QList<ChatItem> rows(int from, int count)
{
    QList<ChatItem> chat;
    chat.reserve(count);
    for (int i = from; i < from + count; ++i) {
        ChatItem it = item(QStringLiteral("m%1").arg(i), i % 5 == 0 ? ChatItemKind::person : ChatItemKind::claude,
            1'700'000'000'000.0 + i * 1000.0);
        it.text = QStringLiteral("Row %1 of the conversation, long enough to look like a real reply: ").arg(i)
            + QString(120, u'x');
        chat << it;
    }
    return chat;
}

struct Pane : bench::ChatPaneHost
{
    // The newest rows with every earlier one held back, and the jump to the
    // top that asks for all of them.
    void showNewest()
    {
        f.source.yield(ServerToApp {
            ServerToApp::ChatTail { ChatTail { QStringLiteral("s"), rows(kPage, kNewest), kPage, {}, {} } } });
        f.drain();
        pane->listPane()->jumpToTop();
        f.drain();
    }
    [[nodiscard]] bool settled() { return !f.store->state(QStringLiteral("s")).isTopPending(); }
};

// The page as the socket hands it on: decoded from its frame.
ServerToApp pageMessage()
{
    static const QByteArray frame = wire::encodeJson(ServerToApp { ServerToApp::ChatPage {
        ChatPage { QStringLiteral("s"), QStringLiteral("m%1").arg(kPage), rows(0, kPage), 0 } } });
    return *decodeMessage(frame);
}

void longestStall(benchmark::State &state)
{
    Pane p;
    std::vector<double> perPage;
    double longestCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.showNewest();
        ServerToApp page = pageMessage();
        state.ResumeTiming();
        double longest = 0;
        QElapsedTimer clock;
        double cpuAt = threadCpuMs();
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, double(clock.nsecsElapsed()) / 1e6);
            clock.restart();
            const double cpu = threadCpuMs();
            longestCpu = std::max(longestCpu, cpu - cpuAt);
            cpuAt = cpu;
        });
        clock.start();
        ticker.start();
        p.f.source.yield(std::move(page));
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300 || !p.settled()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (settle.elapsed() > 20'000)
                break;
        }
        ticker.stop();
        if (p.f.store->state(QStringLiteral("s")).chat().size() != kPage + kNewest || !p.settled())
            state.SkipWithError("the page was not applied");
        perPage.push_back(longest);
    }
    // The first page of a process meets a cold heap: every structure it
    // builds takes fresh pages.
    state.counters["first_page_stall_ms"] = perPage.front();
    std::sort(perPage.begin(), perPage.end());
    state.counters["longest_stall_ms"] = perPage.back();
    state.counters["median_stall_ms"] = perPage[perPage.size() / 2];
    // The longest step's own work, without the time the thread waited for a
    // core (a shared machine).
    state.counters["longest_step_cpu_ms"] = longestCpu;
    // Bound: no step keeps the GUI thread from drawing a frame.
    bench::Verdicts::atMost(state, "earlier page, longest GUI-thread step (cpu)", longestCpu, 16, "ms",
        { "earlier page applied and shown in one step" });
}
BENCHMARK(longestStall)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

// The page applied and shown in one step.
void oneStep(benchmark::State &state)
{
    Pane p;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.showNewest();
        ServerToApp page = pageMessage();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        p.f.store->apply(page);
        p.pane->listPane()->refresh();
        p.pane->listPane()->resolvePendingTop();
        p.list().layoutCells();
        longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["longest_ms"] = longest;
    bench::Verdicts::anchor("earlier page applied and shown in one step", longest, "ms");
}
BENCHMARK(oneStep)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
