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
//
// On realistic data (the shared generator): 50, 200 and 500 listed sessions,
// one or two of them streaming a reply of the generator (the closing reply
// growing, tool runs added) with the session's summary after every update,
// its updatedAt rising so its row moves to the top; and the first drain after
// the list and the chats were loaded. Bounds: longest drain <= 8 ms and
// >= 100k updates/s, beside the one-by-one anchor. The verdicts read the GUI
// thread's own CPU time: on a shared, loaded machine the wall time mostly
// counts the waits for a core (both are printed).

#include "BenchStore.h"
#include "store/session/SessionState.h"
#include "support/RealisticSessions.h"
#include "support/Verdicts.h"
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

// ---------------------------------------------------------------- realistic

// A list of `listed` sessions, the streaming ones from the middle of the
// list, each with a realistic chat of 1,000 items.
struct RealisticStream : bench::BenchStore
{
    RealisticStream(int listed, int streams)
    {
        ensureApp();
        bench::RealisticSessions generator;
        sessions = generator.sessions(listed);
        for (int s = 0; s < streams; ++s)
            streaming.append(sessions.at(listed / 2 + s * 3).id);
        for (const QString &id : std::as_const(streaming))
            chats.append(generator.chat(1'000, id));
        for (int s = 0; s < streams; ++s)
            replies.append(generator.reply(4'000));
        for (int i = 0; i < 200; ++i)
            tools.append(generator.toolRun());
    }

    // The list and the chats as loaded, each streaming session past its first update.
    // A loaded chat is the store's own, as one decoded from a frame: the rows
    // kept here for the next load are not shared with it (a shared chat would
    // be copied whole by the drain's first write, which the app never does).
    void load()
    {
        store->apply(ServerToApp { ServerToApp::Sessions { sessions } });
        for (qsizetype s = 0; s < streaming.size(); ++s) {
            QList<ChatItem> chat = chats.at(s);
            chat.detach();
            store->apply(ServerToApp { ServerToApp::Chat { streaming.at(s), std::move(chat), true } });
            store->apply(ServerToApp { ServerToApp::Chat { streaming.at(s), { chats.at(s).last() }, false } });
        }
    }

    // 1,000 chat updates, the streaming sessions taking turns: the newest
    // reply grows by a few words, or a tool run is added; each followed by
    // the session's summary, newer than every other listed session.
    QList<ServerToApp> burst(int round) const
    {
        constexpr int kUpdates = 1000;
        QList<ServerToApp> messages;
        messages.reserve(2 * kUpdates);
        QList<int> grown(streaming.size(), 0);
        QList<int> added(streaming.size(), 0);
        for (int i = 0; i < kUpdates; ++i) {
            const qsizetype s = i % streaming.size();
            const QString &id = streaming.at(s);
            ChatItem item;
            if (i % 7 == 6) {
                item.id = QStringLiteral("%1-tool-%2-%3").arg(id).arg(round).arg(added[s]++);
                item.kind = ChatItemKind::tool;
                item.at = bench::RealisticSessions::kStartAt + 1e9 + i;
                item.tool = tools.at(i % tools.size());
            } else {
                item.id = QStringLiteral("%1-reply-%2").arg(id).arg(round);
                item.kind = ChatItemKind::claude;
                item.at = bench::RealisticSessions::kStartAt + 1e9;
                grown[s] += 24;
                item.text = replies.at(s).left(grown[s] % replies.at(s).size());
            }
            messages.append(ServerToApp { ServerToApp::Chat { id, { item }, false } });
            SessionInfo info = sessions.at(listedRow(id));
            info.updatedAt = bench::RealisticSessions::kStartAt + 1e8 + round * kUpdates + i;
            info.status = SessionStatus::working;
            info.costUsd = info.costUsd.value_or(0) + 0.001 * i;
            info.preview = item.text.left(120);
            messages.append(ServerToApp { ServerToApp::Session { info } });
        }
        return messages;
    }

    qsizetype listedRow(const QString &id) const
    {
        for (qsizetype i = 0; i < sessions.size(); ++i) {
            if (sessions.at(i).id == id)
                return i;
        }
        return 0;
    }

    QList<SessionInfo> sessions;
    QStringList streaming;
    QList<QList<ChatItem>> chats;
    QStringList replies;
    QList<ToolCall> tools;
};

void runRealistic(benchmark::State &state, bool asDrain)
{
    const int listed = int(state.range(0));
    const int streams = int(state.range(1));
    RealisticStream stream(listed, streams);
    double longestMs = 0;
    double longestCpuMs = 0;
    qint64 updates = 0;
    double cpuSeconds = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        stream.load();
        QList<ServerToApp> messages = stream.burst(round++);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = threadCpuMs();
        if (asDrain) {
            stream.store->applyBatch(std::move(messages));
        } else {
            for (const ServerToApp &message : std::as_const(messages))
                stream.store->apply(message);
        }
        const double cpuMs = threadCpuMs() - cpuBefore;
        cpuSeconds += cpuMs / 1e3;
        longestMs = std::max(longestMs, double(timer.nsecsElapsed()) / 1e6);
        longestCpuMs = std::max(longestCpuMs, cpuMs);
        updates += 1000;
    }
    const double rate = cpuSeconds > 0 ? double(updates) / cpuSeconds : 0;
    state.counters["updates/s"] = benchmark::Counter(double(updates), benchmark::Counter::kIsRate);
    state.counters["longest drain ms"] = longestMs;
    state.counters["longest drain cpu ms"] = longestCpuMs;
    state.counters["updates per cpu s"] = rate;
    const std::string shape = std::to_string(listed) + " listed, " + std::to_string(streams) + " streaming";
    if (asDrain) {
        bench::Verdicts::atMost(
            state, "longest drain (cpu), " + shape, longestCpuMs, 8, "ms", { "one by one, " + shape });
        bench::Verdicts::atLeast(
            state, "updates per cpu s, " + shape, rate, 100'000, "/s", { "one by one updates/s, " + shape });
    } else {
        bench::Verdicts::anchor("one by one, " + shape, longestCpuMs, "ms");
        bench::Verdicts::anchor("one by one updates/s, " + shape, rate, "/s");
    }
}

void BM_RealisticDrain(benchmark::State &state)
{
    runRealistic(state, true);
}

void BM_RealisticOneByOne(benchmark::State &state)
{
    runRealistic(state, false);
}

// The first drain of a store that has just loaded its list and chats.
void BM_FirstDrainAfterLoad(benchmark::State &state)
{
    const int listed = int(state.range(0));
    double longestMs = 0;
    double longestCpuMs = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto stream = std::make_unique<RealisticStream>(listed, 1);
        stream->store->start();
        stream->load();
        QList<ServerToApp> messages = stream->burst(round++);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = threadCpuMs();
        stream->store->applyBatch(std::move(messages));
        longestMs = std::max(longestMs, double(timer.nsecsElapsed()) / 1e6);
        longestCpuMs = std::max(longestCpuMs, threadCpuMs() - cpuBefore);
        state.PauseTiming();
        stream.reset();
        state.ResumeTiming();
    }
    state.counters["longest drain ms"] = longestMs;
    state.counters["longest drain cpu ms"] = longestCpuMs;
    bench::Verdicts::atMost(state, "first drain after a load (cpu), " + std::to_string(listed) + " listed",
        longestCpuMs, 8, "ms", { "one by one, " + std::to_string(listed) + " listed, 1 streaming" });
}

void listedShapes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({ "listed", "streams" });
    for (int listed : { 50, 200, 500 }) {
        for (int streams : { 1, 2 })
            b->Args({ listed, streams });
    }
}

} // namespace

BENCHMARK(BM_RealisticDrain)->Apply(listedShapes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RealisticOneByOne)->Apply(listedShapes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FirstDrainAfterLoad)
    ->Arg(50)
    ->Arg(200)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// shape 0: one unbroken run; 1: a session summary after every update; 2: two sessions alternating.
BENCHMARK(BM_Drain)->Apply(shapes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OneByOne)->Apply(shapes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChatCopyAnchor)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMicrosecond);
