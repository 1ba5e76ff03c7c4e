// The recorder: stall and burst entries back-dated from monotonic time,
// system diagnostics as entries, the one-start rule and the test host, and
// a real stall of the GUI thread that reaches the log file with its call
// chain, in code built without frame pointers.

#include "store/diagnostics/MetricKitReceiver.h"
#include "store/diagnostics/PerfContext.h"
#include "store/diagnostics/PerfLog.h"
#include "store/diagnostics/PerfRecorder.h"
#include "support/TestMain.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

using namespace halvery;

// The stalled call chain, built as the app is (no frame pointers forced):
// the stack of the stall names the spinning function and its caller.
extern "C" __attribute__((noinline, used, visibility("default"))) void halveryTestRecorderSpin(
    const QElapsedTimer &timer, int ms)
{
    while (timer.elapsed() < ms) {
        for (int i = 0; i < 200'000; ++i)
            asm volatile("" ::: "memory"); // keeps the busy loop from being optimised away
    }
}

extern "C" __attribute__((noinline, used, visibility("default"))) void halveryTestRecorderStall(int ms)
{
    QElapsedTimer timer;
    timer.start();
    halveryTestRecorderSpin(timer, ms);
    asm volatile("" ::: "memory"); // the call above is not the last thing done: no tail call
}

namespace {

QList<QJsonObject> lines(const QString &path)
{
    QFile file(path);
    QList<QJsonObject> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            out.append(QJsonDocument::fromJson(line).object());
    }
    return out;
}

} // namespace

class PerfRecorderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stallIsBackdated()
    {
        StallWatchdog::Stall stall;
        stall.startedAt = 10'000'000'000ull;
        stall.milliseconds = 300;
        stall.context = PerfContextSnapshot {};
        const double nowMs = 1'772'356'502'250.0; // 2026-03-01T09:15:02.250Z
        const PerfEntry entry = PerfRecorder::stallEntry(stall, 11'500'000'000ull, nowMs);
        QCOMPARE(entry.at, QStringLiteral("2026-03-01T09:15:00.750Z"));
        QCOMPARE(entry.ms, 300);
        QCOMPARE(entry.stack, std::nullopt); // no frames: no key
        QCOMPARE(entry.actions, std::optional<QList<PerfAction>>(QList<PerfAction> {}));
        // A start not before now is not moved.
        QCOMPARE(PerfRecorder::backdate(20, 10, nowMs), nowMs);
    }

    void burstCarriesItsContext()
    {
        PerfContext context;
        context.setSnapshot({ QStringLiteral("s1"), QStringLiteral("both"), true, 4, 1 });
        context.record(QStringLiteral("select"), 1'000'000'000ull);
        const FrameBurstDetector::Burst burst { 4, 48, 1'250'000'000ull };
        const PerfEntry entry = PerfRecorder::burstEntry(burst, context, 2'250'000'000ull, 10'000.0);
        QCOMPARE(entry.kind, PerfEntry::Kind::frames);
        QCOMPARE(entry.ms, 48);
        QCOMPARE(entry.missedFrames, 4);
        QCOMPARE(entry.at, PerfEntry::formatTime(9'000.0));
        QCOMPARE(entry.context->selectedSession, std::optional<QString>(QStringLiteral("s1")));
        QCOMPARE(entry.actions, (std::optional<QList<PerfAction>>({ { QStringLiteral("select"), 250 } })));
    }

    void diagnosticEntries_data()
    {
        QTest::addColumn<std::optional<double>>("seconds");
        QTest::addColumn<std::optional<qint64>>("ms");
        QTest::newRow("1.2346 s") << std::optional<double>(1.2346) << std::optional<qint64>(1235);
        QTest::newRow("0.4 ms") << std::optional<double>(0.0004) << std::optional<qint64>(0);
        QTest::newRow("none") << std::optional<double>() << std::optional<qint64>();
    }
    void diagnosticEntries()
    {
        QFETCH(std::optional<double>, seconds);
        QFETCH(std::optional<qint64>, ms);
        const PerfEntry e = MetricKitReceiver::entry(QStringLiteral("hang"), 0, seconds, QByteArrayLiteral("{}"));
        QCOMPARE(e.kind, PerfEntry::Kind::metrickit);
        QCOMPARE(e.ms, ms);
        QCOMPARE(e.diagnosticType, std::optional<QString>(QStringLiteral("hang")));
        QCOMPARE(e.diagnostic, std::optional<QString>(QStringLiteral("{}")));
    }

    void diagnosticTextIsCut()
    {
        const QByteArray big(100'000, 'x');
        QCOMPARE(MetricKitReceiver::entry("hang", 0, 1.0, big).diagnostic->size(), 65'536);
        // "é" is two bytes; one of them falls beyond the cut.
        QByteArray split(65'535, 'x');
        split += QByteArray("\xC3\xA9tail");
        const QString text = *MetricKitReceiver::entry("hang", 0, 1.0, split).diagnostic;
        QCOMPARE(text.size(), 65'536);
        QCOMPARE(text.back(), QChar(0xFFFD));
    }

    void payloadsBecomeEntriesInOrder()
    {
        QTemporaryDir dir;
        PerfLog log(dir.filePath(QStringLiteral("perf.jsonl")));
        QStringList seen;
        MetricKitReceiver receiver(log, [&](const PerfEntry &e) { seen.append(*e.diagnosticType); });
        DiagnosticPayload payload;
        payload.beginMs = 5'000;
        payload.cpuExceptions = { { 0.5, "{}" } };
        payload.hangs = { { 1.0, "{}" }, { 2.0, "{}" } };
        receiver.didReceive({ payload, DiagnosticPayload {} });
        QCOMPARE(seen, (QStringList { "hang", "hang", "cpuException" }));
        log.flush();
        const QList<QJsonObject> written = lines(log.path());
        QCOMPARE(written.size(), 3);
        for (const QJsonObject &o : written)
            QCOMPARE(o.value("at").toString(), PerfEntry::formatTime(5'000));
    }

    void testHostStartsNothing()
    {
        qputenv(PerfRecorder::kTestHostVariable, "1");
        QCOMPARE(PerfRecorder::start({}, this), nullptr);
        QCOMPARE(PerfRecorder::shared(), nullptr);
        // The shared context still takes the live messages' actions.
        QCOMPARE(PerfRecorder::context()->capacity(), PerfContext::kSharedCapacity);
        PerfRecorder::noteWireActivity(); // no monitor: nothing
    }

    void stallReachesTheLog()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("perf.jsonl"));
        PerfRecorder::Options options;
        options.stallThresholdMs = 50;
        options.frameHooks.canRun = [] { return false; };
        PerfRecorder recorder({}, std::make_unique<PerfLog>(path), options);
        recorder.begin();
        PerfRecorder::context()->record(QStringLiteral("out prompt"), perfUptimeNs());
        const auto stalls = [&] {
            recorder.log().flush();
            const QList<QJsonObject> all = lines(path);
            return std::count_if(all.begin(), all.end(), [](const QJsonObject &o) {
                return o.value("kind").toString() == QLatin1String("stall") && o.value("ms").toInteger() >= 150;
            });
        };
        // A stack that names the spinning function first and its caller after it.
        const auto namesTheChain = [](const QJsonObject &o) {
            const QJsonArray stack = o.value("stack").toArray();
            if (stack.isEmpty() || stack.first().toObject().value("symbol") != QLatin1String("halveryTestRecorderSpin"))
                return false;
            for (const QJsonValue &frame : stack) {
                if (frame.toObject().value("symbol").toString() == QLatin1String("halveryTestRecorderStall"))
                    return true;
            }
            return false;
        };
        const auto stalled = [&] {
            recorder.log().flush();
            const QList<QJsonObject> all = lines(path);
            return std::any_of(all.begin(), all.end(), namesTheChain);
        };
        // On a busy machine the watcher can wake only after a stall has ended,
        // which is then logged without a sample: stall again until one is.
        for (int attempt = 0; attempt < 20 && !stalled(); ++attempt) {
            const auto before = stalls();
            QTimer::singleShot(0, this, [] { halveryTestRecorderStall(150); });
            QTRY_VERIFY(stalls() > before);
        }
        QVERIFY(stalled());
        const QList<QJsonObject> written = lines(path);
        const auto entry = std::find_if(written.begin(), written.end(), namesTheChain);
        QVERIFY(entry != written.end());
        QCOMPARE(entry->value("kind").toString(), QStringLiteral("stall"));
        // The chain goes on past the test's own code, and every frame lies in
        // a loaded image: none is a "?" with a meaningless address.
        const QJsonArray stack = entry->value("stack").toArray();
        QVERIFY2(stack.size() > 4, qPrintable(QString::number(stack.size())));
        for (const QJsonValue &frame : stack)
            QVERIFY2(frame.toObject().value("image").toString() != QLatin1String("?"),
                QJsonDocument(stack).toJson(QJsonDocument::Compact).constData());
        QVERIFY(entry->value("ms").toInteger() >= 150);
        QCOMPARE(entry->value("platform").toString(), QStringLiteral("Linux"));
        QVERIFY(entry->value("context").isObject());
        const QJsonArray actions = entry->value("actions").toArray();
        QVERIFY(!actions.isEmpty());
        QCOMPARE(actions.last().toObject().value("name").toString(), QStringLiteral("out prompt"));
    }

    // The app's loop runs on the glib dispatcher, which tells of waking only
    // to a processEvents that does not wait: a stall made by an event that
    // a running loop delivers is logged all the same (before, only a test
    // spinning processEvents saw one; the app logged none).
    void stallInsideARunningLoopReachesTheLog()
    {
        if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
            QVERIFY(QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("perf.jsonl"));
        PerfRecorder::Options options;
        options.stallThresholdMs = 50;
        options.frameHooks.canRun = [] { return false; };
        PerfRecorder recorder({}, std::make_unique<PerfLog>(path), options);
        recorder.begin();
        const auto logged = [&] {
            recorder.log().flush();
            const QList<QJsonObject> all = lines(path);
            return std::any_of(all.begin(), all.end(), [](const QJsonObject &o) {
                return o.value("kind").toString() == QLatin1String("stall") && o.value("ms").toInteger() >= 150;
            });
        };
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [] { halveryTestRecorderStall(150); });
        // The loop looks at the log between its own turns and ends when the
        // stall is there (or, failing, after a long while).
        QTimer look;
        look.setInterval(20);
        connect(&look, &QTimer::timeout, &loop, [&] {
            if (logged())
                loop.quit();
        });
        look.start();
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY(logged());
    }
};

HALVERY_TEST(PerfRecorderTest);
#include "tst_perfrecorder.moc"
