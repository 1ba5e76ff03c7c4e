// The realistic sessions the benchmarks draw from: what a 10,000-item chat and
// a list of 500 sessions hold (reply sizes, tables, code, tool output), and
// how long making them takes. Two generators with the same seed must make the
// same data; the run stops with an error where they differ.

#include "support/RealisticSessions.h"

#include <benchmark/benchmark.h>

using namespace halvery;

namespace {

void BM_RealisticChat(benchmark::State &state)
{
    const int items = int(state.range(0));
    QList<ChatItem> chat;
    for (auto _ : state) {
        bench::RealisticSessions generator;
        chat = generator.chat(items);
        benchmark::DoNotOptimize(chat.constData());
    }
    if (chat != bench::RealisticSessions().chat(items)) {
        state.SkipWithError("the same seed made different chats");
        return;
    }
    double replyBytes = 0;
    int replies = 0, tables = 0, fences = 0, tools = 0, images = 0;
    double resultLines = 0;
    for (const ChatItem &item : std::as_const(chat)) {
        if (item.kind == ChatItemKind::claude && item.cost) {
            replyBytes += double(item.text.size());
            ++replies;
            tables += item.text.count(QStringLiteral("\n|---")) > 0 ? 1 : 0;
            fences += int(item.text.count(QStringLiteral("```")) / 2);
        }
        if (item.tool) {
            ++tools;
            resultLines += double(item.tool->result.value_or(QString()).count(QLatin1Char('\n')));
        }
        if (item.images)
            images += int(item.images->size());
    }
    state.counters["closing replies"] = replies;
    state.counters["mean reply chars"] = replies ? replyBytes / replies : 0;
    state.counters["replies with a table %"] = replies ? 100.0 * tables / replies : 0;
    state.counters["code blocks per reply"] = replies ? double(fences) / replies : 0;
    state.counters["tool runs"] = tools;
    state.counters["mean result lines"] = tools ? resultLines / tools : 0;
    state.counters["images"] = images;
}
BENCHMARK(BM_RealisticChat)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_RealisticSessionList(benchmark::State &state)
{
    const int count = int(state.range(0));
    QList<SessionInfo> sessions;
    for (auto _ : state) {
        bench::RealisticSessions generator;
        sessions = generator.sessions(count);
        benchmark::DoNotOptimize(sessions.constData());
    }
    if (sessions != bench::RealisticSessions().sessions(count))
        state.SkipWithError("the same seed made different session lists");
    state.counters["sessions"] = double(sessions.size());
}
BENCHMARK(BM_RealisticSessionList)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
