// A burst of 1,000 chat updates applied to a session of 10,000 items: the
// store's drain takes the whole burst in one go on the GUI thread. Reports
// updates per second and the longest single drain.

#include "net/Clock.h"
#include "net/socket/MessageSource.h"
#include "wire/messages/AppToServer.h"
#include "wire/messages/ServerToApp.h"
#include "store/prefs/Preferences.h"
#include "store/app/AppStore.h"
#include "store/shell/WindowRegistry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace halvery;

namespace {

class BenchSource final : public MessageSource
{
public:
    AsyncStream<ServerToApp> &messages() override { return m_messages; }
    AsyncStream<ConnectionState> &connection() override { return m_connection; }
    bool send(const AppToServer &) override { return true; }
    void start() override { }
    void stop() override { }

private:
    AsyncStream<ServerToApp> m_messages;
    AsyncStream<ConnectionState> m_connection;
};

ChatItem chatItem(int i)
{
    ChatItem item;
    item.id = QStringLiteral("item-%1").arg(i);
    item.at = 1'700'000'000'000.0 + i;
    item.kind = i % 5 == 0 ? ChatItemKind::person : ChatItemKind::claude;
    item.text = QStringLiteral("Row %1 of the conversation, long enough to look like a real reply.").arg(i);
    return item;
}

void BM_ChatBurst(benchmark::State &state)
{
    int argc = 1;
    char name[] = "bench";
    char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    VirtualClock clock;
    BenchSource source;
    WindowRegistry windows;
    Preferences preferences(dir.filePath("prefs.json"));
    AppStore::Config config;
    config.entryID = QStringLiteral("bench");
    AppStore store(source, SnapshotCache(dir.filePath("snapshots")), windows, preferences, clock, config);

    QList<ChatItem> items;
    items.reserve(10'000);
    for (int i = 0; i < 10'000; ++i)
        items.append(chatItem(i));
    const int burst = int(state.range(0));
    double longestMs = 0;
    qint64 updates = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.apply(ServerToApp { ServerToApp::Chat { QStringLiteral("s"), items, true } });
        QList<ServerToApp> messages;
        messages.reserve(burst);
        for (int i = 0; i < burst; ++i) {
            // Half update a recent item in place, half append a new one.
            ChatItem item = i % 2 == 0 ? chatItem(10'000 - 1 - (i % 50)) : chatItem(20'000 + round * burst + i);
            item.text += QStringLiteral(" (update %1)").arg(i);
            messages.append(ServerToApp { ServerToApp::Chat { QStringLiteral("s"), { item }, false } });
        }
        ++round;
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        store.applyBatch(std::move(messages));
        longestMs = std::max(longestMs, double(timer.nsecsElapsed()) / 1e6);
        updates += burst;
    }
    state.counters["updates/s"] = benchmark::Counter(double(updates), benchmark::Counter::kIsRate);
    state.counters["longest drain ms"] = longestMs;
}

} // namespace

BENCHMARK(BM_ChatBurst)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
