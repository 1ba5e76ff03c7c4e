// The app's instrumentation as the running app builds it: under the test
// host no recorder starts; otherwise the recorder writes stalls of the GUI
// thread to the log under the state folder, with the window's selection in
// their context and the stack naming the function that stalled. Consent
// changes reach the report switch.

#include "app/AppFeatures.h"
#include "app/AppInstrumentation.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "store/app/AppStore.h"
#include "store/diagnostics/AppDiagnostics.h"
#include "store/diagnostics/MacIdleReporter.h"
#include "store/diagnostics/PerfContext.h"
#include "store/diagnostics/PerfLog.h"
#include "store/diagnostics/PerfRecorder.h"
#include "store/diagnostics/StallWatchdog.h"
#include "store/hub/ServerHub.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/shell/ShellState.h"
#include "support/TestMain.h"
#include "ui/shell/ShellFixture.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

// Busy until the watchdog has read the stack inside it, and `ms` at least: a
// watcher that a busy machine wakes late still finds the GUI thread here.
extern "C" __attribute__((noinline, used, optimize("no-omit-frame-pointer"))) void halveryTestAppStall(
    int ms, StallWatchdog *watchdog)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms || !watchdog->isStretchSampled()) {
        for (int i = 0; i < 200'000; ++i)
            asm volatile("" ::: "memory"); // keeps the busy loop from being optimised away
    }
}

class AppInstrumentationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { DemoMode::setActive(false); }

    void testHostRecordsNothing()
    {
        qputenv(PerfRecorder::kTestHostVariable, "1");
        ShellFixture f;
        AppController &controller = f.build();
        StoredAppearancePreferences appearance(std::make_shared<Preferences>(f.dir.filePath("look.json")));
        AppWindows windows(controller, f.splits);
        AppFeatures features(controller, windows, appearance);
        QCOMPARE(features.instrumentation().recorder(), nullptr);
        QVERIFY(controller.hub().onShareDiagnosticsChange);
        // No endpoint in this build: consent alone starts no reports.
        controller.hub().onShareDiagnosticsChange(true);
        QCOMPARE(AppDiagnostics::shared().isStarted(), !AppInstrumentation::crashReportEndpoint().trimmed().isEmpty());
        controller.hub().onShareDiagnosticsChange(false);
        QVERIFY(!AppDiagnostics::shared().isStarted());
    }

    void stallsReachTheLogWithTheirContext()
    {
        QTemporaryDir state;
        qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
        qunsetenv(PerfRecorder::kTestHostVariable);
        const auto restore = qScopeGuard([] {
            qputenv(PerfRecorder::kTestHostVariable, "1");
            qunsetenv("XDG_STATE_HOME");
        });
        ShellFixture f;
        AppController &controller = f.build();
        StoredAppearancePreferences appearance(std::make_shared<Preferences>(f.dir.filePath("look.json")));
        AppWindows windows(controller, f.splits);
        AppFeatures features(controller, windows, appearance);
        PerfRecorder *recorder = features.instrumentation().recorder();
        QVERIFY(recorder);
        QCOMPARE(PerfRecorder::shared(), recorder);
        QCOMPARE(recorder->log().path(), state.path() + QStringLiteral("/quorvane-app/perf.jsonl"));
        MainWindow *window = windows.openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const SessionInfo target = f.store().sessions().last();
        f.store().select(target.id, window->shell());
        // The tracker reads on the next turn.
        QTRY_COMPARE(PerfRecorder::context()->snapshot().selectedSession, std::optional<QString>(target.id));

        // The stalls in the log, and the one that stalled in the function.
        const auto stalls = [&]() -> QList<QJsonObject> {
            recorder->log().flush();
            QFile file(recorder->log().path());
            if (!file.open(QIODevice::ReadOnly))
                return {};
            QList<QJsonObject> found;
            for (const QByteArray &line : file.readAll().split('\n')) {
                const QJsonObject o = QJsonDocument::fromJson(line).object();
                if (o.value("kind") == QLatin1String("stall"))
                    found.append(o);
            }
            return found;
        };
        const auto inTheFunction = [](const QList<QJsonObject> &entries) -> std::optional<QJsonObject> {
            for (const QJsonObject &o : entries) {
                for (const QJsonValue &frame : o.value("stack").toArray()) {
                    if (frame.toObject().value("symbol") == QLatin1String("halveryTestAppStall"))
                        return o;
                }
            }
            return std::nullopt;
        };
        // A stretch of the event loop's turn that ran long before the
        // function began (a busy machine) is sampled there, once: the next
        // stall is the function's.
        StallWatchdog *watchdog = &recorder->watchdog();
        std::optional<QJsonObject> found;
        for (int attempt = 0; attempt < 5 && !found; ++attempt) {
            const qsizetype before = stalls().size();
            QTimer::singleShot(0, this, [watchdog] { halveryTestAppStall(320, watchdog); });
            QTRY_VERIFY(stalls().size() > before);
            found = inTheFunction(stalls());
        }
        QVERIFY(found);
        const QJsonObject entry = *found;
        QVERIFY(entry.value("ms").toInteger() >= 320);
        QCOMPARE(entry.value("context").toObject().value("selectedSession").toString(), target.id);
        QStringList actions;
        for (const QJsonValue &a : entry.value("actions").toArray())
            actions.append(a.toObject().value("name").toString());
        QVERIFY2(actions.contains(QStringLiteral("select")), qPrintable(actions.join(u',')));
    }
};

HALVERY_TEST(AppInstrumentationTest);
#include "tst_appinstrumentation.moc"
