// Decoding and re-encoding the two biggest wire payloads: a sessions list of
// 1,000 summaries and a chat of 10,000 items (the chat payload is shared with
// the simdjson benchmark).

#include "ChatPayload.h"
#include "wire/chat/ChatItem.h"
#include "wire/session/SessionInfo.h"

#include <benchmark/benchmark.h>

using namespace halvery;

namespace {

QJsonObject sessionJson(int i)
{
    QJsonObject o {
        { "id", QStringLiteral("s%1").arg(i) },
        { "sessionId", QStringLiteral("0b6f1c2e-%1-4e0a-9c1d-5f3e2a7b8c9d").arg(i, 4, 10, QChar(u'0')) },
        { "cwd", QStringLiteral("/home/dev/projects/project-%1").arg(i % 40) },
        { "title", QStringLiteral("Fix the flaky parser test number %1").arg(i) },
        { "status", i % 5 == 0 ? "working" : "idle" },
        { "model", "claude-opus-4" },
        { "permissionMode", "acceptEdits" },
        { "createdAt", 1700000000000.0 + i * 1000.25 },
        { "updatedAt", 1700000500000.0 + i * 997.5 },
        { "effort", "high" },
        { "costUsd", 0.125 * i },
        { "cacheWriteTokens", 12000 + i },
        { "context", QJsonObject { { "usedTokens", 50000 + i }, { "windowTokens", 200000 }, { "percent", 25.5 } } },
        { "preview", QStringLiteral("The last reply of session %1, cut for the list row").arg(i) },
        { "lastReplyAt", 1700000400000.0 + i },
        { "cacheTouchedAt", 1700000400000.0 + i },
        { "cacheTtlSeconds", 300 },
        { "cacheRewriteUsd", 0.42 },
        { "boardUpdatedAt", 1700000300000.0 + i },
        { "sessionRef", QStringLiteral("brave-otter-%1").arg(i) },
        { "turnEnd", "waits" },
        { "openPicks", i % 3 },
        { "progress", "Reading the parser\nWriting the fix" },
    };
    if (i % 7 == 0) {
        o.insert("waitingSince", 1700000450000.5 + i);
        o.insert("attention", "permission");
        o.insert("permission", QJsonObject { { "requestId", "r1" }, { "toolName", "Bash" }, { "title", "Run make" } });
    }
    if (i % 11 == 0)
        o.insert("background",
            QJsonArray { QJsonObject {
                { "taskId", "t1" }, { "kind", "script" }, { "description", "npm run watch" }, { "startedAt", 1.5 } } });
    return o;
}

QByteArray listJson(int count, QJsonObject (*make)(int))
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(make(i));
    return wire::compactJson(array);
}

template <class T> void decodeAndEncode(benchmark::State &state, const QByteArray &bytes, qsizetype count)
{
    for (auto _ : state) {
        const auto list = wire::decodeJson<QList<T>>(bytes);
        const QByteArray out = wire::encodeJson(list);
        benchmark::DoNotOptimize(out.constData());
        if (list.size() != count)
            state.SkipWithError("wrong count");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetItemsProcessed(state.iterations() * count);
}

template <class T> void decodeOnly(benchmark::State &state, const QByteArray &bytes, qsizetype count)
{
    for (auto _ : state) {
        const auto list = wire::decodeJson<QList<T>>(bytes);
        benchmark::DoNotOptimize(list.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetItemsProcessed(state.iterations() * count);
}

// Building the JSON tree only, without writing text.
template <class T> void encodeTree(benchmark::State &state, const QByteArray &bytes, qsizetype count)
{
    const auto list = wire::decodeJson<QList<T>>(bytes);
    for (auto _ : state) {
        const QJsonValue tree = wire::Codec<QList<T>>::encode(list);
        benchmark::DoNotOptimize(tree);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

const QByteArray &sessionsBytes()
{
    static const QByteArray bytes = listJson(1000, &sessionJson);
    return bytes;
}

const QByteArray &chatBytes()
{
    static const QByteArray bytes = bench::chatArrayJson(10000);
    return bytes;
}

void BM_SessionsDecodeEncode(benchmark::State &state)
{
    decodeAndEncode<SessionInfo>(state, sessionsBytes(), 1000);
}

void BM_SessionsDecode(benchmark::State &state)
{
    decodeOnly<SessionInfo>(state, sessionsBytes(), 1000);
}

void BM_ChatDecodeEncode(benchmark::State &state)
{
    decodeAndEncode<ChatItem>(state, chatBytes(), 10000);
}

void BM_ChatDecode(benchmark::State &state)
{
    decodeOnly<ChatItem>(state, chatBytes(), 10000);
}

void BM_SessionsEncodeTree(benchmark::State &state)
{
    encodeTree<SessionInfo>(state, sessionsBytes(), 1000);
}

void BM_ChatEncodeTree(benchmark::State &state)
{
    encodeTree<ChatItem>(state, chatBytes(), 10000);
}

} // namespace

BENCHMARK(BM_SessionsDecodeEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionsDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatDecodeEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionsEncodeTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatEncodeTree)->Unit(benchmark::kMillisecond);
