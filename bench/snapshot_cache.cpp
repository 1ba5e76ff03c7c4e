// Snapshot cache load times: the metas of 2,000 cached sessions (the session
// list shown while a server is unreachable) and the content of one session
// with the full 200 chat items. "s_per_session" is the time per session.
//
// Writes, each beside its anchor: metas written one flushed file at a time
// (the anchor) and handed to the cache's thread in a run that shares its
// flushes ("s_per_meta"); draft saves and draft probes made on the calling
// thread (the anchor: what the GUI thread once did) and handed to the
// writer's thread. "caller_disk_ops" counts the disk operations made on the
// calling thread, "caller_s_per_op" the time the calling thread spends.
// Verdict line: a batched meta save at most 1 ms a meta (wall time until the
// cache's thread is done, after one untimed run has made the folder), beside
// one flushed file per meta.

#include "net/Clock.h"
#include "store/cache/SnapshotCache.h"
#include "store/cache/SnapshotWriter.h"
#include "support/Verdicts.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace halvery;

namespace {

constexpr int kSessions = 2000;

SessionInfo info(int i)
{
    SessionInfo s;
    s.id = QStringLiteral("session-%1").arg(i, 5, 10, QLatin1Char('0'));
    s.sessionId = QStringLiteral("3f2a9c1e-%1-4b7d-9e2f-0a1b2c3d4e5f").arg(i, 4, 16, QLatin1Char('0'));
    s.cwd = QStringLiteral("/home/user/projects/app-%1").arg(i % 40);
    s.title = QStringLiteral("Refactor the settings pages and move their models into the store (%1)").arg(i);
    s.status = i % 7 == 0 ? SessionStatus::working : SessionStatus::idle;
    s.model = QStringLiteral("claude-opus-4");
    s.permissionMode = PermissionMode::acceptEdits;
    s.createdAt = 1'700'000'000'000.0 + i * 1000.0;
    s.updatedAt = s.createdAt + 60'000.0;
    s.effort = EffortLevel::high;
    s.costUsd = 1.25 + i * 0.01;
    s.preview = QStringLiteral("Moved the preference models and added tests for the typed wrapper.");
    s.boardUpdatedAt = s.updatedAt - 500;
    s.lastReplyAt = s.updatedAt;
    s.cacheTouchedAt = s.updatedAt;
    s.cacheTtlSeconds = 300;
    s.progress = QStringLiteral("4/9");
    return s;
}

ChatItem chatItem(int i)
{
    ChatItem item;
    item.id = QStringLiteral("item-%1").arg(i);
    item.at = 1'700'000'000'000.0 + i * 1500.0;
    switch (i % 4) {
    case 0:
        item.kind = ChatItemKind::person;
        item.text
            = QStringLiteral("Please look at the failing test in tests/store and tell me why the cap is off by one.");
        break;
    case 1:
    case 2: {
        item.kind = ChatItemKind::tool;
        ToolCall call;
        call.useId = QStringLiteral("toolu_%1").arg(i);
        call.name = QStringLiteral("Bash");
        call.input = QStringLiteral(R"({"command":"ctest --test-dir build -R store --output-on-failure"})");
        call.result = QString(1200, QLatin1Char('x'));
        call.resultAt = item.at + 900;
        item.tool = call;
        break;
    }
    default:
        item.kind = ChatItemKind::claude;
        item.text = QString(800, QLatin1Char('y'));
        item.cost = TurnCost { 0.12, 0.05, 0.02, 0.05, 1200, 800, 40000, 2000 };
        break;
    }
    return item;
}

struct Folder
{
    QTemporaryDir dir;
    Folder()
    {
        SnapshotCache cache(dir.path());
        for (int i = 0; i < kSessions; ++i)
            cache.saveMeta({ info(i), 1'700'000'100'000.0 });
        SessionContent content;
        for (int i = 0; i < SnapshotCache::kMaxChatItems; ++i)
            content.chat.append(chatItem(i));
        BoardView board;
        board.id = QStringLiteral("board");
        board.path = QStringLiteral("/home/user/projects/app-1/BOARD.md");
        board.updatedAt = 1'700'000'000'000.0;
        board.text = QString(6000, QLatin1Char('z'));
        content.board = board;
        content.savedAt = 1'700'000'100'000.0;
        cache.saveContent(info(0).id, content);
    }
};

Folder &folder()
{
    static Folder f;
    return f;
}

void BM_LoadMetas2000(benchmark::State &state)
{
    const SnapshotCache cache(folder().dir.path());
    for (auto _ : state) {
        auto metas = cache.loadMetas();
        if (metas.size() != kSessions)
            state.SkipWithError("wrong meta count");
        benchmark::DoNotOptimize(metas);
    }
    state.counters["s_per_session"] = benchmark::Counter(
        double(state.iterations()) * kSessions, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadMetas2000)->Unit(benchmark::kMillisecond);

void BM_LoadContent200Items(benchmark::State &state)
{
    const SnapshotCache cache(folder().dir.path());
    for (auto _ : state) {
        auto content = cache.loadContent(info(0).id);
        if (!content || content->chat.size() != SnapshotCache::kMaxChatItems)
            state.SkipWithError("content missing");
        benchmark::DoNotOptimize(content);
    }
    state.counters["s_per_session"]
        = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadContent200Items)->Unit(benchmark::kMillisecond);

void BM_SaveContent200Items(benchmark::State &state)
{
    const SnapshotCache cache(folder().dir.path());
    const auto content = *cache.loadContent(info(0).id);
    for (auto _ : state)
        cache.saveContent(QStringLiteral("bench-save"), content);
}
BENCHMARK(BM_SaveContent200Items)->Unit(benchmark::kMillisecond);

// Counts the disk operations made on the thread that made it.
class CountingDisk final : public CacheDisk
{
public:
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<qint64> onCaller { 0 };
    void touched() override
    {
        if (std::this_thread::get_id() == caller)
            ++onCaller;
    }
};

constexpr int kMetasPerRun = 200;

// Milliseconds a meta, from the wall time of all the runs.
double reportPerMeta(benchmark::State &state, const QElapsedTimer &wall)
{
    state.counters["s_per_meta"] = benchmark::Counter(
        double(state.iterations()) * kMetasPerRun, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    return double(wall.nsecsElapsed()) / 1e6 / (double(state.iterations()) * kMetasPerRun);
}

// Anchor: every meta its own flushed file, as each save did.
void BM_SaveMetasOneFlushEach(benchmark::State &state)
{
    QTemporaryDir dir;
    const SnapshotCache cache(dir.path());
    cache.saveMeta({ info(0), 1'700'000'100'000.0 }); // the folder made, untimed
    QElapsedTimer wall;
    wall.start();
    for (auto _ : state) {
        for (int i = 0; i < kMetasPerRun; ++i)
            cache.saveMeta({ info(i), 1'700'000'100'000.0 });
    }
    bench::Verdicts::anchor("one flushed file per meta", reportPerMeta(state, wall), "ms");
}
BENCHMARK(BM_SaveMetasOneFlushEach)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Metas handed to the cache's thread as the writer hands them in: the
// writes that wait together share their flushes.
void BM_SaveMetasBatched(benchmark::State &state)
{
    QTemporaryDir dir;
    const SnapshotCache cache(dir.path());
    cache.saveMeta({ info(0), 1'700'000'100'000.0 }); // the folder made, untimed
    QElapsedTimer wall;
    wall.start();
    for (auto _ : state) {
        for (int i = 0; i < kMetasPerRun; ++i) {
            cache.writeLater(
                [cache, meta = SessionMeta { info(i), 1'700'000'100'000.0 }] {
                    return QList<SnapshotFiles::FileWrite> { cache.metaFile(meta) };
                },
                {});
        }
        cache.queue().waitForIdle();
    }
    bench::Verdicts::atMost(
        state, "batched meta saves, per meta", reportPerMeta(state, wall), 1, "ms", { "one flushed file per meta" });
}
BENCHMARK(BM_SaveMetasBatched)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

CachedDraft sampleDraft(int i)
{
    return CachedDraft { QStringLiteral("Draft %1: look at the failing test and explain the cap.").arg(i), {}, {},
        1'700'000'000'000.0, true, false };
}

void reportCaller(benchmark::State &state, const CountingDisk &disk, double callerSeconds, double operations)
{
    state.counters["caller_disk_ops"] = double(disk.onCaller.load()) / double(state.iterations());
    state.counters["caller_s_per_op"] = callerSeconds / operations;
}

constexpr int kDraftsPerRun = 20;

// Anchor: draft saves made on the calling thread.
void BM_DraftSavesOnCaller(benchmark::State &state)
{
    QTemporaryDir dir;
    auto disk = std::make_shared<CountingDisk>();
    const SnapshotCache cache(dir.path(), {}, disk);
    double callerSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kDraftsPerRun; ++i)
            cache.saveDraft(sampleDraft(i), QStringLiteral("s%1").arg(i));
        callerSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    reportCaller(state, *disk, callerSeconds, double(state.iterations()) * kDraftsPerRun);
}
BENCHMARK(BM_DraftSavesOnCaller)->Unit(benchmark::kMillisecond);

// Draft saves handed to the writer: the calling thread only hands them in;
// the time to write them is not counted against it.
void BM_DraftSavesThroughWriter(benchmark::State &state)
{
    QTemporaryDir dir;
    auto disk = std::make_shared<CountingDisk>();
    VirtualClock clock;
    SnapshotWriter writer(SnapshotCache(dir.path(), {}, disk), clock, {});
    double callerSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kDraftsPerRun; ++i)
            writer.saveDraft(QStringLiteral("s%1").arg(i), sampleDraft(i), {});
        callerSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        writer.waitForWrites();
    }
    reportCaller(state, *disk, callerSeconds, double(state.iterations()) * kDraftsPerRun);
}
BENCHMARK(BM_DraftSavesThroughWriter)->Unit(benchmark::kMillisecond);

// Draft probes of 2,000 sessions: one listing and the reads of the draft
// files there are (every tenth session has one).
struct DraftFolder
{
    QTemporaryDir dir;
    DraftFolder()
    {
        const SnapshotCache cache(dir.path());
        for (int i = 0; i < kSessions; i += 10)
            cache.saveDraft(sampleDraft(i), info(i).id);
        for (int i = 0; i < kSessions; ++i)
            cache.saveMeta({ info(i), 1'700'000'100'000.0 });
    }
};

DraftFolder &draftFolder()
{
    static DraftFolder f;
    return f;
}

// Anchor: the probes on the calling thread.
void BM_DraftProbes2000OnCaller(benchmark::State &state)
{
    auto disk = std::make_shared<CountingDisk>();
    const SnapshotCache cache(draftFolder().dir.path(), {}, disk);
    double callerSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto drafts = cache.loadDrafts();
        callerSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (drafts.size() != kSessions / 10)
            state.SkipWithError("wrong draft count");
    }
    reportCaller(state, *disk, callerSeconds, double(state.iterations()));
}
BENCHMARK(BM_DraftProbes2000OnCaller)->Unit(benchmark::kMillisecond);

// The probes on the writer's thread; the calling thread hands them in.
void BM_DraftProbes2000ThroughWriter(benchmark::State &state)
{
    auto disk = std::make_shared<CountingDisk>();
    VirtualClock clock;
    SnapshotWriter writer(SnapshotCache(draftFolder().dir.path(), {}, disk), clock, {});
    double callerSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        writer.cache().queue().run([cache = writer.cache()] { benchmark::DoNotOptimize(cache.loadDrafts()); });
        callerSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        writer.waitForWrites();
    }
    reportCaller(state, *disk, callerSeconds, double(state.iterations()));
}
BENCHMARK(BM_DraftProbes2000ThroughWriter)->Unit(benchmark::kMillisecond);

} // namespace
