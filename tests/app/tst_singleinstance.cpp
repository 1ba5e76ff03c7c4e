// One Halvery per user session: a second process hands its arguments to the
// running one, which opens the linked session; quit signals reach the quit
// path on the main thread.

#include "app/AppWindows.h"
#include "app/LaunchArguments.h"
#include "app/MainWindow.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "store/shell/ShellState.h"
#include "support/TestMain.h"
#include "ui/shell/ShellFixture.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <csignal>

using namespace halvery;
using namespace halvery::test;

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { DemoMode::setActive(false); }

    void argumentsParse()
    {
        const LaunchArguments parsed = LaunchArguments::parse(
            { "--demo", "halvery://session/abc", "https://example.org/x", "HALVERY://session/def", "--other" });
        QVERIFY(parsed.demo);
        QCOMPARE(parsed.links.size(), 2);
        QVERIFY(!LaunchArguments::parse({ "halvery-not-a-link" }).demo);
    }

    void secondInstanceHandsOverASessionLink()
    {
        ShellFixture f;
        AppController &controller = f.build(true);
        AppWindows windows(controller, f.splits);
        MainWindow *window = windows.openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QString id = f.store().sessions().last().id;

        const QString path = f.dir.filePath(QStringLiteral("halvery.socket"));
        SingleInstance running(path);
        QVERIFY(running.listen());
        connect(&running, &SingleInstance::argumentsReceived, this,
            [&](const QStringList &arguments) { LaunchArguments::parse(arguments).apply(controller, windows); });
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);

        // The second process finds the first and hands over.
        SingleInstance second(path);
        QVERIFY(!second.listen());
        QVERIFY(second.handOver({ QStringLiteral("halvery://session/") + id }));
        QVERIFY(received.wait(5000));
        QCOMPARE(received.first().first().toStringList(), QStringList { QStringLiteral("halvery://session/") + id });
        QCOMPARE(window->shell().selectedID(), std::optional<QString>(id));

        // A link to anything but a session is refused.
        QVERIFY(second.handOver({ QStringLiteral("halvery://command/rm") }));
        QVERIFY(received.wait(5000));
        QCOMPARE(window->shell().selectedID(), std::optional<QString>(id));
    }

    void staleSocketIsReplaced()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("halvery.socket"));
        {
            SingleInstance gone(path);
            QVERIFY(gone.listen());
        }
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance next(path);
        QVERIFY(next.listen());
        QVERIFY(!SingleInstance(path).listen());
    }

    void quitSignalsRunOnTheMainThread()
    {
        int quits = 0;
        QuitSignals signals([&quits] { ++quits; });
        QVERIFY(signals.isInstalled());
        QSignalSpy spy(&signals, &QuitSignals::received);
        ::raise(SIGINT);
        QVERIFY(spy.wait(5000));
        QCOMPARE(spy.first().first().toInt(), SIGINT);
        QCOMPARE(quits, 1);
    }
};

HALVERY_TEST(SingleInstanceTest);

#include "tst_singleinstance.moc"
