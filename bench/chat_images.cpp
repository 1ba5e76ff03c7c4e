// Chat images: what a fetched 4000 x 3000 JPEG costs.
//  - BM_StoreDecodedOnGuiThread: the GUI thread's whole share of a load, storing the image
//    the worker decoded (bound: 2 ms per image);
//  - BM_DecodeOnWorker: the worker's decoding, for comparison (never on the GUI thread).
// Verdict lines: the mean store in wall time, in the time it held the thread
// (wall time less the thread's waits for a core: on a shared machine, and with
// the process pinned to one core where the releasing worker runs too, those
// waits are most of the wall time) and in the thread's own CPU time, beside the
// worker's decoding as the anchor.

#include "store/images/ChatImageCache.h"
#include "support/Verdicts.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>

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
    double wallMs = 0;
    double heldMs = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        // Each image its own pixels, as a worker hands them over (copied untimed).
        state.PauseTiming();
        const QImage fresh = decoded.copy();
        state.ResumeTiming();
        // A new id each time: a real store, which frees the oldest image once the cache
        // holds its 64 MiB (one 48 MB image).
        QElapsedTimer wall;
        wall.start();
        const double cpu = bench::threadCpuMs();
        const double coreWait = bench::threadCoreWaitMs();
        const bool stored = cache.storeDecoded(QString::number(++n), fresh);
        cpuMs += bench::threadCpuMs() - cpu;
        const double ms = double(wall.nsecsElapsed()) / 1e6;
        wallMs += ms;
        heldMs += std::max(0.0, ms - (bench::threadCoreWaitMs() - coreWait));
        benchmark::DoNotOptimize(stored);
    }
    const double iterations = double(state.iterations());
    state.counters["store_wall_ms"] = wallMs / iterations;
    state.counters["store_cpu_ms"] = cpuMs / iterations;
    state.counters["store_held_ms"] = heldMs / iterations;
    bench::Verdicts::atMost(state, "storing a decoded 12-MP image on the GUI thread (wall)", wallMs / iterations, 2,
        "ms", { "decoding the 12-MP JPEG on a worker" });
    bench::Verdicts::atMost(state, "storing a decoded 12-MP image on the GUI thread (held)", heldMs / iterations, 2,
        "ms", { "decoding the 12-MP JPEG on a worker" });
    bench::Verdicts::atMost(state, "storing a decoded 12-MP image on the GUI thread (cpu)", cpuMs / iterations, 2, "ms",
        { "decoding the 12-MP JPEG on a worker" });
}
// Fixed iterations: each one copies 48 MB untimed.
BENCHMARK(BM_StoreDecodedOnGuiThread)->Unit(benchmark::kMicrosecond)->Iterations(40);

void BM_DecodeOnWorker(benchmark::State &state)
{
    app();
    QElapsedTimer wall;
    wall.start();
    for (auto _ : state) {
        const QImage image = ChatImageCache::decode(photo(), ChatImageCache::kDefaultMemoryLimitBytes);
        benchmark::DoNotOptimize(image);
    }
    bench::Verdicts::anchor(
        "decoding the 12-MP JPEG on a worker", double(wall.nsecsElapsed()) / 1e6 / double(state.iterations()), "ms");
    state.SetBytesProcessed(qint64(state.iterations()) * photo().size());
}
BENCHMARK(BM_DecodeOnWorker)->Unit(benchmark::kMillisecond);

} // namespace
