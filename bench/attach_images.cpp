// Attaching large images to a draft the way a paste or drop does: eight
// 4000 x 3000 JPEGs, eight 6000 x 4000 PNGs, or eight 4000 x 3000 JPEGs with
// a photo's grain (whose prepared texts run to megabytes), read and prepared
// on the worker road and applied on the GUI thread while the composer's image
// strip is shown. Reports the total time until every thumbnail is in the
// strip and the longest stall of the GUI thread (a 1-ms timer's longest gap
// while the batch runs; bound: 16 ms), then the draft's save after its delay
// sent by a live socket client to a session server on loopback (running on a
// thread of its own, as a server would): draft_send_ms is the GUI thread's
// time for the save and the send call, draft_stall_ms its longest gap until
// the server has read the whole message.
//
// On a shared machine a gap also holds time the thread was ready but waited
// for a core, which is the machine's load, not our work. The bounds take the
// time the GUI thread was held, running or blocked (on a lock a worker holds,
// say): a gap's or an event's wall time less its waits for a core. Beside
// them: longest_gui_busy_ms, the most CPU time within one gap; longest_task_ms
// (draft_task_ms while the draft goes out), the longest event held, named in
// the label (receiver/event type); and the wall figures as measured.
// BM_AttachOnGuiThread is the anchor: the same eight JPEGs prepared
// synchronously, which stalls for the whole batch.

#include "BenchApplication.h"
#include "net/socket/DirectSocketDialer.h"
#include "net/socket/SocketClient.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/composer/AttachmentIntake.h"
#include "store/composer/ComposerModel.h"
#include "store/session/SessionState.h"
#include "support/TestSessionServer.h"
#include "support/Verdicts.h"
#include "ui/composer/DraftImagesStrip.h"
#include "wire/coding/WireCoding.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

using namespace halvery;
using namespace halvery::test;

namespace {

bench::TimedApplication &application()
{
    bench::TimedApplication &app = bench::offscreenApplication();
    app.timesEvents = true;
    return app;
}

enum class Kind { jpeg, png, photo };

const char *const kAnchor = "8 large JPEGs prepared on the GUI thread";

// The GUI thread's gaps between the ticks of a 1-ms timer and the events it
// handles from its loop, each as the time the thread was held (wall less its
// waits for a core), the longest kept.
struct GuiWatch
{
    explicit GuiWatch(bench::TimedApplication &app)
        : app(app)
    {
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [this] { tick(); });
    }
    ~GuiWatch() { stop(); }

    void start()
    {
        longestGapHeldMs = longestGapWallMs = longestGapCpuMs = 0;
        longestEventHeldMs = 0;
        longestEvent.clear();
        app.onEvent = [this](const bench::TimedApplication::Event &event) {
            if (event.heldMs() > longestEventHeldMs) {
                longestEventHeldMs = event.heldMs();
                longestEvent
                    = QString::fromLatin1(event.receiverClass) + QLatin1Char('/') + QString::number(int(event.type));
            }
        };
        mark();
        ticker.start();
    }
    void stop()
    {
        if (!ticker.isActive())
            return;
        tick();
        ticker.stop();
        app.onEvent = nullptr;
    }

    bench::TimedApplication &app;
    QTimer ticker;
    double longestGapHeldMs = 0;
    double longestGapWallMs = 0;
    double longestGapCpuMs = 0;
    double longestEventHeldMs = 0;
    QString longestEvent;

private:
    void mark()
    {
        sinceTick.start();
        cpuAtTick = bench::threadCpuMs();
        coreWaitAtTick = bench::threadCoreWaitMs();
    }
    void tick()
    {
        const double wall = double(sinceTick.nsecsElapsed()) / 1e6;
        const double cpu = bench::threadCpuMs() - cpuAtTick;
        const double coreWait = bench::threadCoreWaitMs() - coreWaitAtTick;
        longestGapWallMs = std::max(longestGapWallMs, wall);
        longestGapCpuMs = std::max(longestGapCpuMs, cpu);
        longestGapHeldMs = std::max(longestGapHeldMs, std::max(0.0, wall - coreWait));
        mark();
    }

    QElapsedTimer sinceTick;
    double cpuAtTick = 0;
    double coreWaitAtTick = 0;
};

QByteArray picture(int width, int height, int seed, const char *format, bool grain = false)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor::fromHsv((seed * 40) % 360, 200, 200));
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    if (grain) {
        // A camera's grain, so the prepared JPEG stays near a megabyte.
        quint32 state = 2463534242u + quint32(seed);
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                const int d = int(state % 33) - 16;
                const QRgb c = line[x];
                line[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                    std::clamp(qBlue(c) + d, 0, 255));
            }
        }
    }
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, QByteArray(format) == "JPEG" ? 85 : -1);
    return encoded;
}

const QList<QByteArray> &batch(Kind kind)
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
    static const QList<QByteArray> photos = [] {
        QList<QByteArray> out;
        for (int i = 0; i < 8; ++i)
            out.append(picture(4000, 3000, i, "JPEG", true));
        return out;
    }();
    return kind == Kind::png ? pngs : kind == Kind::photo ? photos : jpegs;
}

// A session server on a thread of its own, so that reading what the client
// sends takes no time from the GUI thread, and a live client online with it.
struct LiveLink
{
    LiveLink()
    {
        thread.start();
        QObject context;
        context.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &context,
            [this] {
                server = new TestSessionServer;
                server->listen();
                url = server->baseUrl();
                QObject::connect(server, &TestSessionServer::frameReceived, server,
                    [this](const QByteArray &frame) { received.storeRelease(int(frame.size())); });
            },
            Qt::BlockingQueuedConnection);
        client = std::make_unique<SocketClient>(
            url, std::make_shared<DirectSocketDialer>(clock), 20'000, SocketClient::Hooks {}, clock);
        client->start();
        wait([&] { return serverCall([this] { return server->openSocketCount() == 1; }); });
        serverCall([this] {
            server->sendText(R"({"type":"hello","serverVersion":"1","sdkVersion":"1"})");
            return true;
        });
        wait([&] { return client->messages().tryNext().has_value(); });
    }
    ~LiveLink()
    {
        client.reset();
        serverCall([this] {
            delete server;
            return true;
        });
        thread.quit();
        thread.wait();
    }
    bool serverCall(const std::function<bool()> &call)
    {
        bool result = false;
        QMetaObject::invokeMethod(
            server, [&] { result = call(); }, Qt::BlockingQueuedConnection);
        return result;
    }
    static void wait(const std::function<bool()> &done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    QThread thread;
    TestSessionServer *server = nullptr;
    QUrl url;
    QAtomicInt received = 0;
    VirtualClock clock;
    std::unique_ptr<SocketClient> client;
};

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
    bench::TimedApplication &app = application();
    const QList<QByteArray> &images = batch(Kind(state.range(0)));
    double totalMs = 0;
    // While the batch is prepared and applied.
    double heldMs = 0; // longest gap, held
    double stallMs = 0; // longest gap, wall
    double busyMs = 0; // longest gap, CPU
    double taskMs = 0; // longest event, held
    QString task;
    // While the draft goes out.
    double sendHeldMs = 0; // the save and the send call, held
    double sendWallMs = 0;
    double sendCpuMs = 0;
    double sendStallMs = 0; // longest gap until the server has it, wall
    double sendGapHeldMs = 0;
    double sendTaskMs = 0; // longest event, held
    qint64 textBytes = 0;
    for (auto _ : state) {
        Store s;
        LiveLink link;
        // The composer that takes a paste holds its session's state and
        // shows the draft's images.
        DraftImagesStrip strip(*s.f.store, QStringLiteral("s"));
        strip.resize(600, 80);
        strip.show();
        AttachmentIntake &intake = AttachmentIntake::of(*s.f.store);
        const auto thumbnailsShown = [&] {
            const QList<DraftImage> &draft = s.f.store->state("s").draftImages();
            return std::all_of(draft.cbegin(), draft.cend(),
                [&](const DraftImage &image) { return !strip.thumbnail(image.id).isNull(); });
        };
        GuiWatch watch(app);
        QElapsedTimer total;
        total.start();
        watch.start();
        intake.add(QStringLiteral("s"), [images] { return PastedAttachments { images, {}, {} }; });
        while (!intake.isIdle() || !thumbnailsShown()) {
            // Sleeps until an event comes (the ticker's at the latest), so
            // the thread's CPU time is the work it does.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (total.elapsed() > 60'000)
                break;
        }
        watch.stop();
        totalMs += double(total.nsecsElapsed()) / 1e6;
        heldMs = std::max(heldMs, watch.longestGapHeldMs);
        stallMs = std::max(stallMs, watch.longestGapWallMs);
        busyMs = std::max(busyMs, watch.longestGapCpuMs);
        if (watch.longestEventHeldMs > taskMs) {
            taskMs = watch.longestEventHeldMs;
            task = watch.longestEvent;
        }
        if (!thumbnailsShown())
            state.SkipWithError("thumbnails missing");

        // The draft's save after its delay, sent by the live client as the
        // store would send it, until the server has read it whole.
        QElapsedTimer send;
        const double cpuBefore = bench::threadCpuMs();
        const double coreWaitBefore = bench::threadCoreWaitMs();
        send.start();
        s.f.clock.advance(600);
        const bool sent = !s.f.source.sent.isEmpty() && link.client->send(s.f.source.sent.last());
        const double wall = double(send.nsecsElapsed()) / 1e6;
        sendWallMs = std::max(sendWallMs, wall);
        sendCpuMs = std::max(sendCpuMs, bench::threadCpuMs() - cpuBefore);
        sendHeldMs = std::max(sendHeldMs, wall - (bench::threadCoreWaitMs() - coreWaitBefore));
        watch.start();
        while (sent && link.received.loadAcquire() == 0 && send.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        watch.stop();
        sendStallMs = std::max(sendStallMs, watch.longestGapWallMs);
        sendGapHeldMs = std::max(sendGapHeldMs, watch.longestGapHeldMs);
        sendTaskMs = std::max(sendTaskMs, watch.longestEventHeldMs);
        textBytes = link.received.loadAcquire();
        if (!sent || textBytes == 0)
            state.SkipWithError("the draft did not reach the server");
        if (s.f.store->state("s").draftImages().size() != 8)
            state.SkipWithError(qPrintable(QStringLiteral("%1 of 8 images attached; %2")
                                               .arg(s.f.store->state("s").draftImages().size())
                                               .arg(s.f.store->lastError().value_or(QString()))));
    }
    state.counters["total_ms"] = totalMs / double(state.iterations());
    state.counters["longest_gui_held_ms"] = heldMs;
    state.counters["longest_gui_stall_ms"] = stallMs;
    state.counters["longest_gui_busy_ms"] = busyMs;
    state.counters["longest_task_ms"] = taskMs;
    state.counters["draft_send_ms"] = sendWallMs;
    state.counters["draft_send_held_ms"] = sendHeldMs;
    state.counters["draft_send_cpu_ms"] = sendCpuMs;
    state.counters["draft_stall_ms"] = sendStallMs;
    state.counters["draft_gap_held_ms"] = sendGapHeldMs;
    state.counters["draft_task_ms"] = sendTaskMs;
    state.SetLabel(QStringLiteral("longest task: %1").arg(task).toStdString());
    state.counters["draft_json_MB"] = double(textBytes) / 1e6;
    static const char *const kinds[] = { "JPEGs", "PNGs", "grainy JPEGs" };
    const std::string kind = kinds[std::clamp<int64_t>(state.range(0), 0, 2)];
    const std::vector<std::string> anchors { kAnchor };
    bench::Verdicts::atMost(
        state, "attaching 8 large " + kind + ", longest GUI-thread stretch (held)", heldMs, 16, "ms", anchors);
    bench::Verdicts::atMost(
        state, "attaching 8 large " + kind + ", longest GUI-thread event (held)", taskMs, 16, "ms", anchors);
    bench::Verdicts::atMost(
        state, "sending a draft with 8 large " + kind + ", GUI thread (held)", sendHeldMs, 16, "ms", anchors);
    bench::Verdicts::atMost(state, "sending a draft with 8 large " + kind + ", longest GUI-thread stretch (held)",
        std::max(sendGapHeldMs, sendTaskMs), 16, "ms", anchors);
}
// 0: JPEGs, 1: PNGs, 2: grainy JPEGs.
BENCHMARK(BM_AttachOnWorkerRoad)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_AttachOnGuiThread(benchmark::State &state)
{
    application();
    const QList<QByteArray> &images = batch(Kind::jpeg);
    double ms = 0;
    for (auto _ : state) {
        Store s;
        QElapsedTimer prepared;
        prepared.start();
        (void)ComposerModel(*s.f.store, QStringLiteral("s")).attach(images);
        ms = std::max(ms, double(prepared.nsecsElapsed()) / 1e6);
    }
    bench::Verdicts::anchor(kAnchor, ms, "ms");
}
BENCHMARK(BM_AttachOnGuiThread)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
