// Chat images: what a fetched 4000 x 3000 JPEG costs.
//  - BM_StoreDecodedOnGuiThread: the GUI thread's whole share of a load, storing the image
//    the worker decoded (bound: 2 ms per image);
//  - BM_DecodeOnWorker: the worker's decoding, for comparison (never on the GUI thread).

#include "store/images/ChatImageCache.h"

#include <QtCore/QBuffer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

using namespace halvery;

namespace {

QGuiApplication &app()
{
    static int argc = 3;
    static char name[] = "bench_chat_images";
    static char platform[] = "-platform";
    static char offscreen[] = "offscreen";
    static char *argv[] = { name, platform, offscreen, nullptr };
    static QGuiApplication instance(argc, argv);
    return instance;
}

const QByteArray &photo()
{
    static const QByteArray bytes = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 4000, 3000);
        gradient.setColorAt(0, Qt::darkBlue);
        gradient.setColorAt(1, Qt::yellow);
        painter.fillRect(image.rect(), gradient);
        painter.end();
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 85);
        return encoded;
    }();
    return bytes;
}

void BM_StoreDecodedOnGuiThread(benchmark::State &state)
{
    app();
    const QImage decoded = ChatImageCache::decode(photo(), ChatImageCache::kDefaultMemoryLimitBytes);
    if (decoded.size() != QSize(4000, 3000)) {
        state.SkipWithError("the JPEG did not decode");
        return;
    }
    ChatImageCache cache(nullptr, ChatImageCache::kDefaultMemoryLimitBytes);
    qint64 n = 0;
    for (auto _ : state) {
        // Each image its own pixels, as a worker hands them over (copied untimed).
        state.PauseTiming();
        const QImage fresh = decoded.copy();
        state.ResumeTiming();
        // A new id each time: a real store, which frees the oldest image once the cache
        // holds its 64 MiB (one 48 MB image).
        const bool stored = cache.storeDecoded(QString::number(++n), fresh);
        benchmark::DoNotOptimize(stored);
    }
}
// Fixed iterations: each one copies 48 MB untimed.
BENCHMARK(BM_StoreDecodedOnGuiThread)->Unit(benchmark::kMicrosecond)->Iterations(40);

void BM_DecodeOnWorker(benchmark::State &state)
{
    app();
    for (auto _ : state) {
        const QImage image = ChatImageCache::decode(photo(), ChatImageCache::kDefaultMemoryLimitBytes);
        benchmark::DoNotOptimize(image);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * photo().size());
}
BENCHMARK(BM_DecodeOnWorker)->Unit(benchmark::kMillisecond);

} // namespace
