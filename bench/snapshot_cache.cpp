// Snapshot cache load times: the metas of 2,000 cached sessions (the session
// list shown while a server is unreachable) and the content of one session
// with the full 200 chat items. "s_per_session" is the time per session.

#include "store/cache/SnapshotCache.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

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

} // namespace
