// Streaming into long sessions: bursts of 1,000 chat updates drained into a
// session of 1,000, 10,000 or 50,000 items on the GUI thread, as one unbroken
// run, with the session's summary between the updates (what a server sends
// while a turn runs), and with two sessions streaming side by side. Reports
// chat updates per second and the longest single drain.
//
// Anchors in the same run: the same messages applied one at a time (each
// update a whole chat write with its notification and derived state), and
// one copy of the whole chat with one row changed (what every update cost
// when each write copied the chat). Beside them, one page of earlier rows
// applied at once.

#include "BenchStore.h"
#include "store/session/SessionState.h"
#include "wire/coding/WireCoding.h"
#include "wire/messages/DecodeMessage.h"

#include <QtCore/QElapsedTimer>

#include <benchmark/benchmark.h>

#include <ctime>

#include <sys/resource.h>

using namespace halvery;

namespace {

long threadPageFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void ensureApp()
{
    bench::ensureCoreApp();
    // The working activity walks the whole chat on every chat write, as the
    // chat rows' rule does.
    SessionState::extensionHooks().activity = [](const QList<ChatItem> &chat) {
        WorkingActivity activity;
        for (const ChatItem &item : chat) {
            if (item.kind == ChatItemKind::person)
                activity.lastPromptAt = item.at;
            if (item.subagent && !item.tool)
                ++activity.runningSubagents;
        }
        return activity;
    };
}

ChatItem chatItem(int i)
{
    ChatItem item;
    item.id = QStringLiteral("item-%1").arg(i);
    item.at = 1'700'000'000'000.0 + i;
    item.kind = i % 5 == 0 ? ChatItemKind::person : ChatItemKind::claude;
    item.text = QStringLiteral("Row %1 of the conversation, long enough to look like a real reply.").arg(i);
    return item;
}

SessionInfo summary(const QString &id, int round)
{
    SessionInfo info;
    info.id = id;
    info.sessionId = QStringLiteral("agent-") + id;
    info.cwd = QStringLiteral("/home/dev/project");
    info.title = QStringLiteral("Streaming session ") + id;
    info.status = SessionStatus::working;
    info.model = QStringLiteral("opus");
    info.createdAt = 1'700'000'000'000.0;
    info.updatedAt = 1'700'000'000'000.0 + round;
    info.costUsd = 0.01 * round;
    return info;
}

enum class Shape { unbroken, withSummaries, twoSessions };

struct Stream : bench::BenchStore
{
    Stream() { ensureApp(); }

    // Each session's whole chat, as it arrives: a frame decoded by the socket.
    void reset(int items, const QStringList &sessions)
    {
        if (m_frameRows != items) {
            QList<ChatItem> chat;
            chat.reserve(items);
            for (int i = 0; i < items; ++i)
                chat.append(chatItem(i));
            m_frames.clear();
            for (const QString &id : sessions)
                m_frames.append(wire::encodeJson(ServerToApp { ServerToApp::Chat { id, chat, true } }));
            m_frameRows = items;
        }
        for (const QByteArray &frame : std::as_const(m_frames))
            store->apply(*decodeMessage(frame));
    }

    // 1,000 chat updates: half change one of the 50 newest rows, half add a
    // row; the other shapes put a summary after each update or alternate
    // between two sessions.
    QList<ServerToApp> burst(int items, Shape shape, int round) const
    {
        constexpr int kUpdates = 1000;
        QList<ServerToApp> messages;
        messages.reserve(2 * kUpdates);
        for (int i = 0; i < kUpdates; ++i) {
            const QString id = shape == Shape::twoSessions && i % 2 ? QStringLiteral("t") : QStringLiteral("s");
            ChatItem item = i % 2 == 0 ? chatItem(items - 1 - (i % 50)) : chatItem(items + 10 * kUpdates + i);
            item.text += QStringLiteral(" (update %1 of round %2)").arg(i).arg(round);
            messages.append(ServerToApp { ServerToApp::Chat { id, { item }, false } });
            if (shape == Shape::withSummaries)
                messages.append(ServerToApp { ServerToApp::Session { summary(id, round * kUpdates + i) } });
        }
        return messages;
    }

private:
    int m_frameRows = -1;
    QList<QByteArray> m_frames;
};

void runBursts(benchmark::State &state, bool asDrain)
{
    const int items = int(state.range(0));
    const auto shape = Shape(state.range(1));
    const QStringList sessions = shape == Shape::twoSessions ? QStringList { "s", "t" } : QStringList { "s" };
    Stream stream;
    double longestMs = 0;
    double longestCpuMs = 0;
    long mostFaults = 0;
    qint64 updates = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        stream.reset(items, sessions);
        // A session streams after its first update: the id index is built.
        for (const QString &id : sessions)
            stream.store->apply(ServerToApp { ServerToApp::Chat { id, { chatItem(items - 1) }, false } });
        QList<ServerToApp> messages = stream.burst(items, shape, round++);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = threadCpuMs();
        const long faultsBefore = threadPageFaults();
        if (asDrain) {
            stream.store->applyBatch(std::move(messages));
        } else {
            for (const ServerToApp &message : std::as_const(messages))
                stream.store->apply(message);
        }
        longestMs = std::max(longestMs, double(timer.nsecsElapsed()) / 1e6);
        longestCpuMs = std::max(longestCpuMs, threadCpuMs() - cpuBefore);
        mostFaults = std::max(mostFaults, threadPageFaults() - faultsBefore);
        updates += 1000;
    }
    state.counters["updates/s"] = benchmark::Counter(double(updates), benchmark::Counter::kIsRate);
    state.counters["longest drain ms"] = longestMs;
    // The same without the time the thread waited for a core (a shared machine).
    state.counters["longest drain cpu ms"] = longestCpuMs;
    // Page faults of the drain that took most (first touches of memory).
    state.counters["most faults"] = double(mostFaults);
}

void BM_Drain(benchmark::State &state)
{
    runBursts(state, true);
}

void BM_OneByOne(benchmark::State &state)
{
    runBursts(state, false);
}

// What one update cost when every write copied the chat.
void BM_ChatCopyAnchor(benchmark::State &state)
{
    QList<ChatItem> chat;
    for (int i = 0; i < state.range(0); ++i)
        chat.append(chatItem(i));
    const ChatItem changed = chatItem(7);
    for (auto _ : state) {
        QList<ChatItem> copy = chat;
        copy[copy.size() - 1] = changed;
        benchmark::DoNotOptimize(copy.constData());
    }
}

// Loading all earlier rows: one page of 10,000 rows put before a session's
// 200 newest, in one step on the GUI thread (wall and thread CPU time).
void BM_EarlierPage(benchmark::State &state)
{
    constexpr int kPage = 10'000;
    constexpr int kNewest = 200;
    Stream stream;
    QList<ChatItem> newest;
    for (int i = kPage; i < kPage + kNewest; ++i)
        newest.append(chatItem(i));
    ChatPage page { QStringLiteral("s"), newest.first().id, {}, 0 };
    for (int i = 0; i < kPage; ++i)
        page.items.append(chatItem(i));
    double longestMs = 0;
    double longestCpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        stream.store->apply(ServerToApp { ServerToApp::Chat { QStringLiteral("s"), newest, true } });
        ServerToApp message { ServerToApp::ChatPage { page } };
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = threadCpuMs();
        stream.store->apply(message);
        longestMs = std::max(longestMs, double(timer.nsecsElapsed()) / 1e6);
        longestCpuMs = std::max(longestCpuMs, threadCpuMs() - cpuBefore);
    }
    state.counters["longest apply ms"] = longestMs;
    state.counters["longest apply cpu ms"] = longestCpuMs;
}
BENCHMARK(BM_EarlierPage)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void shapes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({ "items", "shape" });
    for (int shape : { int(Shape::unbroken), int(Shape::withSummaries), int(Shape::twoSessions) }) {
        for (int items : { 1'000, 10'000, 50'000 })
            b->Args({ items, shape });
    }
}

} // namespace

// shape 0: one unbroken run; 1: a session summary after every update; 2: two sessions alternating.
BENCHMARK(BM_Drain)->Apply(shapes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OneByOne)->Apply(shapes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChatCopyAnchor)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMicrosecond);
