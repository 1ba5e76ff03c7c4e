// Decoding through simdjson's parsed document: a realistic chat frame of 10,000 items
// decoded end to end by the wire layer (`decodeJson`: simdjson's parse, then
// the field tables read the document), beside its anchor, the same field
// tables over Qt's reader (QJsonDocument, then QJsonValue), Qt's parse alone,
// simdjson's parse alone, and the floor of any simdjson decoder: its parse
// plus the records built by hand from the document. Bound: the wire layer's
// decode takes at most half the CPU time of the field tables over Qt's reader,
// measured just before it in the same run.

#include "ChatPayload.h"
#include "support/Verdicts.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <benchmark/benchmark.h>
#include <simdjson.h>

using namespace halvery;

namespace {

const QByteArray &chatBytes()
{
    static const QByteArray bytes = bench::chatArrayJson(10000);
    return bytes;
}

// The anchor's CPU milliseconds per decode, from its run just before.
double qtDecodeMs = 0;

// The anchor: Qt's reader and the field tables over QJsonValue.
void BM_WireDecodeQt(benchmark::State &state)
{
    (void)chatBytes(); // built before the clock runs
    const bench::LoopCpu loopCpu;
    for (auto _ : state)
        benchmark::DoNotOptimize(wire::Codec<QList<ChatItem>>::decode(wire::parseJson(chatBytes())).constData());
    state.SetBytesProcessed(state.iterations() * chatBytes().size());
    qtDecodeMs = loopCpu.msPerIteration(state);
    bench::Verdicts::anchor("realistic 10k chat decoded over Qt's reader (cpu)", qtDecodeMs, "ms");
}

void BM_WireDecode(benchmark::State &state)
{
    const bench::LoopCpu loopCpu;
    for (auto _ : state)
        benchmark::DoNotOptimize(wire::decodeJson<QList<ChatItem>>(chatBytes()).constData());
    state.SetBytesProcessed(state.iterations() * chatBytes().size());
    if (qtDecodeMs > 0)
        bench::Verdicts::atMost(state, "realistic 10k chat decoded by the wire layer, times Qt's reader",
            loopCpu.msPerIteration(state) / qtDecodeMs, 0.5, "x",
            { "realistic 10k chat decoded over Qt's reader (cpu)" });
}

void BM_QtParse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(chatBytes()).isArray());
    state.SetBytesProcessed(state.iterations() * chatBytes().size());
}

void BM_SimdjsonParse(benchmark::State &state)
{
    simdjson::dom::parser parser;
    const simdjson::padded_string json(chatBytes().constData(), size_t(chatBytes().size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.parse(json).is_array());
    state.SetBytesProcessed(state.iterations() * chatBytes().size());
}

QString string(simdjson::dom::element e)
{
    const std::string_view v = e.get_string().value_unsafe();
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

std::optional<QString> optionalString(simdjson::dom::object o, std::string_view key)
{
    simdjson::dom::element e;
    if (o[key].get(e) || e.is_null())
        return std::nullopt;
    return string(e);
}

std::optional<double> optionalNumber(simdjson::dom::object o, std::string_view key)
{
    double v = 0;
    if (o[key].get_double().get(v))
        return std::nullopt;
    return v;
}

// The most a decoder over simdjson could save: no field tables, no errors
// reported, only what the records need.
void BM_SimdjsonFloor(benchmark::State &state)
{
    simdjson::dom::parser parser;
    const simdjson::padded_string json(chatBytes().constData(), size_t(chatBytes().size()));
    for (auto _ : state) {
        QList<ChatItem> items;
        for (simdjson::dom::object o : parser.parse(json).get_array()) {
            ChatItem item;
            item.id = *optionalString(o, "id");
            item.at = *optionalNumber(o, "at");
            const std::string_view kind = o["kind"].get_string().value_unsafe();
            item.kind = kind == "person" ? ChatItemKind::person
                : kind == "claude"       ? ChatItemKind::claude
                : kind == "tool"         ? ChatItemKind::tool
                                         : ChatItemKind::unknown;
            item.text = *optionalString(o, "text");
            item.messageId = optionalString(o, "messageId");
            if (const auto worked = optionalNumber(o, "workedMs"))
                item.workedMs = qint64(*worked);
            simdjson::dom::object cost;
            if (!o["cost"].get_object().get(cost)) {
                TurnCost c;
                c.totalUsd = *optionalNumber(cost, "totalUsd");
                c.contextUsd = *optionalNumber(cost, "contextUsd");
                c.cacheWriteUsd = *optionalNumber(cost, "cacheWriteUsd");
                c.outputUsd = *optionalNumber(cost, "outputUsd");
                c.inputTokens = qint64(*optionalNumber(cost, "inputTokens"));
                c.outputTokens = qint64(*optionalNumber(cost, "outputTokens"));
                item.cost = c;
            }
            simdjson::dom::object tool;
            if (!o["tool"].get_object().get(tool)) {
                ToolCall call;
                call.useId = *optionalString(tool, "useId");
                call.name = *optionalString(tool, "name");
                call.input = *optionalString(tool, "input");
                call.result = optionalString(tool, "result");
                bool isError = false;
                if (!tool["isError"].get_bool().get(isError))
                    call.isError = isError;
                call.resultAt = optionalNumber(tool, "resultAt");
                item.tool = call;
            }
            items.append(std::move(item));
        }
        benchmark::DoNotOptimize(items.constData());
    }
    state.SetBytesProcessed(state.iterations() * chatBytes().size());
}

} // namespace

BENCHMARK(BM_WireDecodeQt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WireDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimdjsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimdjsonFloor)->Unit(benchmark::kMillisecond);
