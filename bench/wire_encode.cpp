// Encoding an outgoing message with large string fields to JSON text, as the
// draft save sends it: a DraftSet carrying its images' Base64 text. Reports
// bytes per second of JSON written; the parts (building the JSON value,
// writing it out) are timed apart, and Qt's writer over the same value is the
// anchor. The draft's text is a prompt of the shared generator and its images'
// Base64 text is of random bytes, as a photo's is. Bound: writing the value
// takes no more CPU time than Qt's writer, measured just before it (the
// reason for a writer of our own).

#include "support/RealisticSessions.h"
#include "support/Verdicts.h"
#include "wire/coding/WireCoding.h"
#include "wire/messages/AppToServer.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <map>
#include <optional>
#include <string>

using namespace halvery;

namespace {

// `count` images of `bytes` bytes of Base64 text each.
AppToServer draft(int count, int bytes)
{
    bench::RealisticSessions generator(101);
    QList<PromptImage> images;
    for (int i = 0; i < count; ++i) {
        QByteArray raw(bytes / 4 * 3, Qt::Uninitialized);
        for (char &c : raw)
            c = char(generator.between(0, 255));
        images.append(PromptImage { ImageMediaType::jpeg, QString::fromLatin1(raw.toBase64()) });
    }
    return app_to_server::DraftSet { QStringLiteral("s1"), generator.prompt(), QStringLiteral("c1"), images,
        QList<ChatFile> {}, 1700000000123.5 };
}

// Qt's writer's CPU ms per write, by the draft's arguments: the anchors.
std::map<std::pair<int64_t, int64_t>, double> qtWriterMs;

std::string anchorName(const benchmark::State &state)
{
    return "Qt's writer, " + std::to_string(state.range(0)) + " images of " + std::to_string(state.range(1) / 1024)
        + " KB (cpu)";
}

void args(benchmark::internal::Benchmark *b)
{
    b->Args({ 1, 600 * 1024 })->Args({ 4, 1200 * 1024 })->Unit(benchmark::kMillisecond);
}

void BM_EncodeDraft(benchmark::State &state)
{
    const AppToServer message = draft(int(state.range(0)), int(state.range(1)));
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = wire::encodeJson(message);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_EncodeDraft)->Apply(args);

void BM_EncodeDraftValue(benchmark::State &state)
{
    const AppToServer message = draft(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const QJsonValue value = wire::Codec<AppToServer>::encode(message);
        benchmark::DoNotOptimize(&value);
    }
}
BENCHMARK(BM_EncodeDraftValue)->Apply(args);

// Qt's own writer over the same value: the anchor the fast writer is read against.
void BM_EncodeDraftQtWriter(benchmark::State &state)
{
    const QJsonValue value = wire::Codec<AppToServer>::encode(draft(int(state.range(0)), int(state.range(1))));
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        const QByteArray bytes = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(bytes.constData());
    }
    qtWriterMs[{ state.range(0), state.range(1) }] = loopCpu.msPerIteration(state);
    bench::Verdicts::anchor(anchorName(state), loopCpu.msPerIteration(state), "ms");
}
BENCHMARK(BM_EncodeDraftQtWriter)->Apply(args);

void BM_EncodeDraftWrite(benchmark::State &state)
{
    const QJsonValue value = wire::Codec<AppToServer>::encode(draft(int(state.range(0)), int(state.range(1))));
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        const QByteArray bytes = wire::compactJson(value);
        benchmark::DoNotOptimize(bytes.constData());
    }
    const double anchor = qtWriterMs[{ state.range(0), state.range(1) }];
    if (anchor > 0)
        bench::Verdicts::atMost(state,
            "draft of " + std::to_string(state.range(0)) + " images written, times Qt's writer",
            loopCpu.msPerIteration(state) / anchor, 1, "x", { anchorName(state) });
}
BENCHMARK(BM_EncodeDraftWrite)->Apply(args);

} // namespace
namespace {

// A message made just before it is sent, as the draft save does: the text
// goes into memory the process has not touched yet, whose first touch costs
// more than the writing on a loaded machine. range(0): 0 our writer, 1 Qt's.
void BM_EncodeFreshDraft(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<AppToServer> message = draft(4, 1200 * 1024);
        state.ResumeTiming();
        const QByteArray bytes = state.range(0) == 0
            ? wire::encodeJson(*message)
            : QJsonDocument(wire::Codec<AppToServer>::encode(*message).toObject()).toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(bytes.constData());
        state.PauseTiming();
        message.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EncodeFreshDraft)->Arg(0)->Arg(1)->Iterations(8)->Unit(benchmark::kMillisecond);

} // namespace
