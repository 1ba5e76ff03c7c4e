// A server that lost the shown session, the whole road in one process: the
// test session server (on a thread of its own) lists a session and sends its
// realistic chat (rows of the shared generator) over a real WebSocket on
// loopback; the chat pane (1000 x 800) shows it, selected in a window. Then
// the server's list comes without it, as a server that lost it sends it
// once reconnected: the store forgets the session (its draft kept, its
// snapshot removed, the window's selection cleared) and the pane goes with
// the selection, as the window's detail lets its session screen go.
// Every event the GUI thread handles from its loop from the list's sending
// until the state is gone is timed on its own: the longest one held the
// thread (wall time less its waits for a core), named by its receiver and
// event type, and the most CPU the thread spent in one.

#include "BenchApplication.h"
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
#include "ui/chat/ChatPane.h"
#include "wire/coding/WireCoding.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace halvery;

namespace {

const QString kShown = QStringLiteral("s");
const QString kOther = QStringLiteral("t");

QByteArray frameOf(ServerToApp message)
{
    return wire::encodeJson(message);
}

// The store over a socket client of the server.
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
        windows.add(&shell);
        store->start();
        test::spinUntil([&] { return server.openSockets() == 1; });
        server.send(R"({"type":"hello","serverVersion":"1","sdkVersion":"1"})");
        window.resize(1000, 800);
        window.show();
    }
    ~Host() { client.stop(); }

    // The session listed, its chat shown and selected.
    bool show(const QList<ChatItem> &chat)
    {
        server.send(
            frameOf(ServerToApp { ServerToApp::Sessions { { test::sampleInfo(kShown), test::sampleInfo(kOther) } } }));
        test::spinUntil([&] { return store->sessionIDs().contains(kShown); });
        if (!store->sessionIDs().contains(kShown))
            return false;
        shell.select(kShown, QStringLiteral("bench"));
        pane = new ChatPane(*store, shell, kShown, {}, &window, clock);
        if (!window.layout())
            new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.layout()->addWidget(pane);
        pane->show();
        server.send(frameOf(ServerToApp { ServerToApp::ChatTail { ChatTail { kShown, chat, 0, {}, {} } } }));
        test::spinUntil([&] { return store->state(kShown).chat().size() == chat.size(); }, 60'000);
        QCoreApplication::processEvents();
        return store->state(kShown).chat().size() == chat.size();
    }

    bench::ChatPaneSetup setup;
    QTemporaryDir dir;
    VirtualClock clock;
    Preferences preferences;
    WindowRegistry windows;
    ShellState shell;
    bench::SessionServerThread server;
    SocketClient client;
    std::unique_ptr<AppStore> store;
    QWidget window;
    QPointer<ChatPane> pane;
};

void forgetShown(benchmark::State &state)
{
    const QList<ChatItem> chat = bench::RealisticSessions().chat(int(state.range(0)), QStringLiteral("m"));
    Host host;
    double longestHeld = 0;
    double longestCpu = 0;
    std::string longestHeldEvent;
    bench::TimedApplication &app = bench::offscreenApplication();
    for (auto _ : state) {
        state.PauseTiming();
        if (!host.show(chat)) {
            state.SkipWithError("the shown session's chat was not listed");
            break;
        }
        QPointer<SessionState> shown(&host.store->state(kShown));
        state.ResumeTiming();
        app.onEvent = [&](const bench::TimedApplication::Event &event) {
            if (event.heldMs() > longestHeld) {
                longestHeld = event.heldMs();
                longestHeldEvent = std::string(event.receiverClass) + "/" + std::to_string(int(event.type));
            }
            longestCpu = std::max(longestCpu, event.cpuMs);
        };
        // As the window's detail does: the session's screen goes with the selection.
        const QMetaObject::Connection leaves
            = QObject::connect(&host.shell, &ShellState::selectionChanged, host.pane.data(), [&host] {
                  if (!host.shell.selectedID() && host.pane)
                      host.pane->deleteLater();
              });
        app.timesEvents = true;
        host.server.send(frameOf(ServerToApp { ServerToApp::Sessions { { test::sampleInfo(kOther) } } }));
        QElapsedTimer settle;
        settle.start();
        while (shown || host.pane || host.store->sessionIDs().contains(kShown)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (settle.elapsed() > 30'000)
                break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.timesEvents = false;
        app.onEvent = nullptr;
        QObject::disconnect(leaves);
        if (shown || host.pane || host.shell.selectedID())
            state.SkipWithError("the lost session was not forgotten");
        delete host.pane;
    }
    state.counters["rows"] = double(chat.size());
    state.counters["longest_event_held_ms"] = longestHeld;
    state.counters["longest_event_cpu_ms"] = longestCpu;
    state.SetLabel("longest event " + longestHeldEvent);
    bench::Verdicts::atMost(state, "forgetting the shown session, longest GUI event (held)", longestHeld, 16, "ms");
}
BENCHMARK(forgetShown)->Arg(2'000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
