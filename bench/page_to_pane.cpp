// A page of earlier chat rows the whole road in one process: the test
// session server (on a thread of its own) sends a 2.3 MB page over a real
// WebSocket on loopback; the socket client reads it, a worker decodes it, the
// store applies it and the chat pane (1000 x 800, its 200 newest rows shown)
// lists it. A 1 ms timer on the GUI thread measures every step from the
// page's sending until the list has settled: the longest gap between ticks
// (wall time) and the most CPU the thread spent between two ticks (its own
// work, without its waits for a core on a shared machine). Besides, every
// event the GUI thread handles from its loop in that time (socket reads,
// handed-over messages, timers, paints) is timed on its own: the longest one
// held the thread (wall time less its waits for a core), named by its
// receiver and event type.
//
// Two pages: 10,000 short rows, and realistic rows of the shared generator
// (tool runs with long results, Markdown replies with tables) up to the same
// size. Anchor in the same run: decoding the page at once on the thread,
// which is what a step would cost without the worker.

#include "ChatPaneBench.h"
#include "SessionServerThread.h"
#include "net/socket/DirectSocketDialer.h"
#include "net/socket/SocketClient.h"
#include "store/app/AppStore.h"
#include "store/cache/SnapshotCache.h"
#include "store/prefs/Preferences.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "support/AwaitTask.h"
#include "support/RealisticSessions.h"
#include "support/Verdicts.h"
#include "ui/chat/ChatListPane.h"
#include "ui/chat/ChatPane.h"
#include "wire/coding/WireCoding.h"
#include "wire/messages/DecodeMessage.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace halvery;

namespace {

constexpr int kNewest = 200;
constexpr qsizetype kPageBytes = 2'300'000;
const QString kSession = QStringLiteral("s");

QList<ChatItem> shortRows(int count)
{
    QList<ChatItem> chat;
    chat.reserve(count);
    for (int i = 0; i < count; ++i) {
        ChatItem it = test::item(QStringLiteral("item-%1").arg(i),
            i % 5 == 0 ? ChatItemKind::person : ChatItemKind::claude, 1'700'000'000'000.0 + i * 1000.0);
        it.text = QStringLiteral("Row %1 of the conversation, long enough to look like a real reply: ").arg(i)
            + QString(120, u'x');
        chat << it;
    }
    return chat;
}

QByteArray frameOf(ServerToApp message)
{
    return wire::encodeJson(message);
}

// The page and the rows after it: `earlier` rows make a page of about
// kPageBytes, then kNewest rows.
struct Chat
{
    QList<ChatItem> earlier;
    QList<ChatItem> newest;
    QByteArray pageFrame;
    QByteArray tailFrame;
};

Chat chatOf(bool realistic)
{
    QList<ChatItem> all;
    if (realistic) {
        bench::RealisticSessions generator;
        all = generator.chat(6'000);
    } else {
        all = shortRows(10'000 + kNewest);
    }
    Chat chat;
    // As many rows as come to kPageBytes, measured on the rows' own frames.
    qsizetype bytes = 0;
    int count = 0;
    while (count < all.size() - kNewest && bytes < kPageBytes)
        bytes += wire::encodeJson(all.at(count++)).size() + 1;
    chat.earlier = all.mid(0, count);
    chat.newest = all.mid(count, kNewest);
    chat.pageFrame = frameOf(
        ServerToApp { ServerToApp::ChatPage { ChatPage { kSession, chat.newest.first().id, chat.earlier, 0 } } });
    chat.tailFrame = frameOf(ServerToApp {
        ServerToApp::ChatTail { ChatTail { kSession, chat.newest, qint64(chat.earlier.size()), {}, {} } } });
    return chat;
}

// The store over a socket client of the server, and a chat pane.
struct Host
{
    Host()
        : preferences(dir.filePath(QStringLiteral("prefs.json")))
        , client(server.url(), std::make_shared<DirectSocketDialer>(), 20'000)
    {
        AppStore::Config config;
        config.entryID = QStringLiteral("bench");
        store = std::make_unique<AppStore>(
            client, SnapshotCache(dir.filePath(QStringLiteral("snapshots"))), windows, preferences, clock, config);
        store->start();
        test::spinUntil([&] { return server.openSockets() == 1; });
        server.send(R"({"type":"hello","serverVersion":"1","sdkVersion":"1"})");
        server.send(frameOf(ServerToApp { ServerToApp::Sessions { { test::sampleInfo(kSession) } } }));
        test::spinUntil([&] { return store->sessionIDs().contains(kSession); });
        window.resize(1000, 800);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        pane = new ChatPane(*store, shell, kSession, {}, &window, clock);
        layout->addWidget(pane);
        window.show();
        QCoreApplication::processEvents();
    }
    ~Host() { client.stop(); }

    // The newest rows with every earlier one held back, and the jump to the
    // top that asks for them.
    bool showNewest(const Chat &chat)
    {
        server.send(chat.tailFrame);
        test::spinUntil([&] { return store->state(kSession).chat().size() == chat.newest.size(); }, 60'000);
        QCoreApplication::processEvents();
        pane->listPane()->jumpToTop();
        QCoreApplication::processEvents();
        return store->state(kSession).isTopPending();
    }
    [[nodiscard]] bool settled() { return !store->state(kSession).isTopPending(); }

    bench::ChatPaneSetup setup;
    QTemporaryDir dir;
    VirtualClock clock;
    Preferences preferences;
    WindowRegistry windows;
    bench::SessionServerThread server;
    SocketClient client;
    std::unique_ptr<AppStore> store;
    ShellState shell;
    QWidget window;
    ChatPane *pane = nullptr;
};

void longestStep(benchmark::State &state)
{
    const bool realistic = state.range(0) == 1;
    const Chat chat = chatOf(realistic);
    Host host;
    double longestWall = 0;
    double longestCpu = 0;
    double longestHeld = 0;
    std::string longestHeldEvent;
    bench::TimedApplication &app = bench::offscreenApplication();
    for (auto _ : state) {
        state.PauseTiming();
        if (!host.showNewest(chat)) {
            state.SkipWithError("the jump to the top asked for nothing");
            break;
        }
        state.ResumeTiming();
        QElapsedTimer clock;
        double cpuAt = bench::threadCpuMs();
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestWall = std::max(longestWall, double(clock.nsecsElapsed()) / 1e6);
            clock.restart();
            const double cpu = bench::threadCpuMs();
            longestCpu = std::max(longestCpu, cpu - cpuAt);
            cpuAt = cpu;
        });
        app.onEvent = [&](const bench::TimedApplication::Event &event) {
            if (event.heldMs() > longestHeld) {
                longestHeld = event.heldMs();
                longestHeldEvent = std::string(event.receiverClass) + "/" + std::to_string(int(event.type));
            }
        };
        app.timesEvents = true;
        clock.start();
        ticker.start();
        host.server.send(chat.pageFrame);
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300 || !host.settled()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (settle.elapsed() > 30'000)
                break;
        }
        ticker.stop();
        app.timesEvents = false;
        app.onEvent = nullptr;
        if (host.store->state(kSession).chat().size() != chat.earlier.size() + chat.newest.size() || !host.settled())
            state.SkipWithError("the page was not listed");
    }
    const std::string shape = realistic ? "realistic rows" : "10,000 short rows";
    state.counters["page_MB"] = double(chat.pageFrame.size()) / 1e6;
    state.counters["rows"] = double(chat.earlier.size());
    state.counters["longest_step_ms"] = longestWall;
    state.counters["longest_step_cpu_ms"] = longestCpu;
    state.counters["longest_event_held_ms"] = longestHeld;
    state.SetLabel("longest event " + longestHeldEvent);
    bench::Verdicts::atMost(state, "page to pane, " + shape + ", longest GUI step (cpu)", longestCpu, 16, "ms",
        { "decode at once, " + shape });
    bench::Verdicts::atMost(state, "page to pane, " + shape + ", longest GUI step (wall)", longestWall, 16, "ms",
        { "decode at once, " + shape });
    bench::Verdicts::atMost(state, "page to pane, " + shape + ", longest GUI event (held)", longestHeld, 16, "ms",
        { "decode at once, " + shape });
}
BENCHMARK(longestStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The anchor: the page decoded at once on the calling thread.
void decodeAtOnce(benchmark::State &state)
{
    const bool realistic = state.range(0) == 1;
    const QByteArray page = chatOf(realistic).pageFrame;
    double cpu = 0;
    for (auto _ : state) {
        const double before = bench::threadCpuMs();
        benchmark::DoNotOptimize(decodeMessage(page));
        cpu = std::max(cpu, bench::threadCpuMs() - before);
    }
    bench::Verdicts::anchor(
        realistic ? "decode at once, realistic rows" : "decode at once, 10,000 short rows", cpu, "ms");
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(decodeAtOnce)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
