// Encoding an outgoing message with large string fields to JSON text, as the
// draft save sends it: a DraftSet carrying its images' Base64 text. Reports
// bytes per second of JSON written; the parts (building the JSON value,
// writing it out) are timed apart, and Qt's writer over the same value is the
// anchor.

#include "wire/coding/WireCoding.h"
#include "wire/messages/AppToServer.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <optional>

using namespace halvery;

namespace {

// `count` images of `bytes` bytes of Base64 text each.
AppToServer draft(int count, int bytes)
{
    QList<PromptImage> images;
    for (int i = 0; i < count; ++i) {
        QString data(bytes, Qt::Uninitialized);
        const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int k = 0; k < bytes; ++k)
            data[k] = QLatin1Char(alphabet[(k * 7 + i) % 64]);
        images.append(PromptImage { ImageMediaType::jpeg, data });
    }
    return app_to_server::DraftSet { QStringLiteral("s1"), QStringLiteral("Look at these \"shots\"\n"),
        QStringLiteral("c1"), images, QList<ChatFile> {}, 1700000000123.5 };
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

void BM_EncodeDraftWrite(benchmark::State &state)
{
    const QJsonValue value = wire::Codec<AppToServer>::encode(draft(int(state.range(0)), int(state.range(1))));
    for (auto _ : state) {
        const QByteArray bytes = wire::compactJson(value);
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(BM_EncodeDraftWrite)->Apply(args);

// Qt's own writer over the same value: the anchor the fast writer is read against.
void BM_EncodeDraftQtWriter(benchmark::State &state)
{
    const QJsonValue value = wire::Codec<AppToServer>::encode(draft(int(state.range(0)), int(state.range(1))));
    for (auto _ : state) {
        const QByteArray bytes = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(BM_EncodeDraftQtWriter)->Apply(args);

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
