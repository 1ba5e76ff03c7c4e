// Attaching large images to a draft the way a paste or drop does: eight
// 4000 x 3000 JPEGs, or eight 6000 x 4000 PNGs, read and prepared on the
// worker road and applied on the GUI thread. Reports the total time and the
// longest stall of the GUI thread (a 1-ms timer's longest gap while the
// batch runs; bound: 16 ms). BM_AttachOnGuiThread is the anchor: the same
// eight JPEGs prepared synchronously, which stalls for the whole batch.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/composer/AttachmentIntake.h"
#include "store/composer/ComposerModel.h"
#include "store/session/SessionState.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

using namespace halvery;
using namespace halvery::test;

namespace {

QGuiApplication &application()
{
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_attach_images";
        static char *argv[] = { name, nullptr };
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

QByteArray picture(int width, int height, int seed, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor::fromHsv((seed * 40) % 360, 200, 200));
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, QByteArray(format) == "JPEG" ? 85 : -1);
    return encoded;
}

const QList<QByteArray> &batch(bool png)
{
    static const QList<QByteArray> jpegs = [] {
        QList<QByteArray> out;
        for (int i = 0; i < 8; ++i)
            out.append(picture(4000, 3000, i, "JPEG"));
        return out;
    }();
    static const QList<QByteArray> pngs = [] {
        QList<QByteArray> out;
        for (int i = 0; i < 8; ++i)
            out.append(picture(6000, 4000, i, "PNG"));
        return out;
    }();
    return png ? pngs : jpegs;
}

struct Store
{
    Store()
    {
        f.store->start();
        f.goOnline();
        f.source.yield(ServerToApp { ServerToApp::Sessions { { sampleInfo("s") } } });
        f.drain();
    }
    StoreFixture f;
};

void BM_AttachOnWorkerRoad(benchmark::State &state)
{
    application();
    const QList<QByteArray> &images = batch(state.range(0) != 0);
    double totalMs = 0;
    double longestStallMs = 0;
    for (auto _ : state) {
        Store s;
        // The composer that takes a paste holds its session's state.
        (void)s.f.store->state(QStringLiteral("s"));
        AttachmentIntake &intake = AttachmentIntake::of(*s.f.store);
        QElapsedTimer total;
        QElapsedTimer sinceTick;
        double stall = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        total.start();
        sinceTick.start();
        ticker.start();
        intake.add(QStringLiteral("s"), [images] { return PastedAttachments { images, {}, {} }; });
        while (!intake.isIdle())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
        ticker.stop();
        totalMs += double(total.nsecsElapsed()) / 1e6;
        longestStallMs = std::max(longestStallMs, stall);
        if (s.f.store->state("s").draftImages().size() != 8)
            state.SkipWithError(qPrintable(QStringLiteral("%1 of 8 images attached; %2").arg(s.f.store->state("s").draftImages().size()).arg(s.f.store->lastError().value_or(QString()))));
    }
    state.counters["total_ms"] = totalMs / double(state.iterations());
    state.counters["longest_gui_stall_ms"] = longestStallMs;
}
BENCHMARK(BM_AttachOnWorkerRoad)->ArgName("png")->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_AttachOnGuiThread(benchmark::State &state)
{
    application();
    const QList<QByteArray> &images = batch(false);
    for (auto _ : state) {
        Store s;
        (void)ComposerModel(*s.f.store, QStringLiteral("s")).attach(images);
    }
}
BENCHMARK(BM_AttachOnGuiThread)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
