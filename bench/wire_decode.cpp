// Decoding and re-encoding the two biggest wire payloads, from the shared
// generator: a sessions list of 1,000 summaries and a chat of 10,000 items
// (the chat payload is shared with the simdjson benchmark). Bound: each
// decodes, records and all, in no more CPU time than Qt's parse alone of the
// same text takes (the anchor, measured just before it in the same run): the
// reason the wire layer reads simdjson's document.

#include "ChatPayload.h"
#include "support/RealisticSessions.h"
#include "support/Verdicts.h"
#include "wire/chat/ChatItem.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QJsonDocument>

#include <benchmark/benchmark.h>

#include <map>
#include <string>

using namespace halvery;

namespace {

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

// Qt's parse alone of each payload, CPU ms per parse: the anchors.
std::map<std::string, double> qtParseMs;

void qtParse(benchmark::State &state, const QByteArray &bytes, const std::string &name)
{
    const bench::LoopCpu loopCpu;
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes).isArray());
    state.SetBytesProcessed(state.iterations() * bytes.size());
    qtParseMs[name] = loopCpu.msPerIteration(state);
    bench::Verdicts::anchor(name + ", Qt's parse alone (cpu)", qtParseMs[name], "ms");
}

template <class T>
void decodeOnly(benchmark::State &state, const QByteArray &bytes, qsizetype count, const std::string &name)
{
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        const auto list = wire::decodeJson<QList<T>>(bytes);
        benchmark::DoNotOptimize(list.constData());
        if (list.size() != count)
            state.SkipWithError("wrong count");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetItemsProcessed(state.iterations() * count);
    if (qtParseMs[name] > 0)
        bench::Verdicts::atMost(state, name + " decoded, times Qt's parse alone",
            loopCpu.msPerIteration(state) / qtParseMs[name], 1, "x", { name + ", Qt's parse alone (cpu)" });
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

const QByteArray &chatBytes()
{
    static const QByteArray bytes = bench::chatArrayJson(10000);
    return bytes;
}

const QByteArray &sessionsBytes()
{
    static const QByteArray bytes = wire::encodeJson(bench::RealisticSessions(97).sessions(1000));
    return bytes;
}

const std::string kSessions = "realistic list of 1,000 sessions";
const std::string kChat = "realistic chat of 10,000 items";

void BM_SessionsQtParse(benchmark::State &state)
{
    qtParse(state, sessionsBytes(), kSessions);
}

void BM_ChatQtParse(benchmark::State &state)
{
    qtParse(state, chatBytes(), kChat);
}

void BM_SessionsDecodeEncode(benchmark::State &state)
{
    decodeAndEncode<SessionInfo>(state, sessionsBytes(), 1000);
}

void BM_SessionsDecode(benchmark::State &state)
{
    decodeOnly<SessionInfo>(state, sessionsBytes(), 1000, kSessions);
}

void BM_ChatDecodeEncode(benchmark::State &state)
{
    decodeAndEncode<ChatItem>(state, chatBytes(), 10000);
}

void BM_ChatDecode(benchmark::State &state)
{
    decodeOnly<ChatItem>(state, chatBytes(), 10000, kChat);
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

BENCHMARK(BM_SessionsQtParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatQtParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionsDecodeEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionsDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatDecodeEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionsEncodeTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatEncodeTree)->Unit(benchmark::kMillisecond);
