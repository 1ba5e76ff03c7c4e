// One Halvery per user session: a second process hands its arguments to the
// running one, which opens the linked session; quit signals reach the quit
// path on the main thread.

#include "app/AppWindows.h"
#include "app/LaunchArguments.h"
#include "app/MainWindow.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "store/shell/ShellState.h"
#include "support/RecordingWindowActivation.h"
#include "support/TestMain.h"
#include "support/TestNotificationService.h"
#include "ui/shell/ShellFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

using namespace halvery;
using namespace halvery::test;

namespace {

// The app itself in a home, runtime folder and session bus of the test's own.
struct AppProcesses
{
    // Needs to succeed before launch() is called: it makes the folders and the bus that launch()
    // points the app at. When the temporary folder cannot be made it returns before the bus is
    // asked, so why stays as the caller passed it.
    bool start(QString *why)
    {
        if (!dir.isValid())
            return false;
        for (const char *sub : { "home", "config", "data", "cache", "runtime" })
            QDir(dir.path()).mkpath(QString::fromLatin1(sub));
        // The app takes the runtime folder for its socket only when the mode is private to the
        // user; with a wider mode it would turn to the cache folder, and socket() would name a
        // path where nobody listens.
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return bus.start(why);
    }
    QString runtime() const { return dir.filePath(QStringLiteral("runtime")); }
    // Has to match what SingleInstance::socketPathIn() gives for a private runtime folder, since
    // answers() and the file checks look for the app's socket here.
    QString socket() const { return runtime() + QStringLiteral("/halvery.socket"); }
    // Returns as soon as the process has been asked to start, so callers wait themselves: for the
    // end of a start that hands over, or for answers() with one that keeps running. Calls on the
    // same AppProcesses share one runtime folder, which is what lets a later process find an
    // earlier one.
    std::unique_ptr<QProcess> launch(const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With the display variables gone and the offscreen platform named, the app opens no
        // window on the desktop of whoever runs the tests.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The test's own bus keeps the app away from the services and the running programs of the
        // real user session.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        process->setProcessEnvironment(env);
        // What the app reports on its error channel shows up in the test's own output, which helps
        // when a start fails; its standard output is dropped.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(QStringLiteral(HALVERY_APP_PROGRAM), arguments);
        return process;
    }
    // Whether an instance answers on the socket.
    bool answers() const
    {
        // A socket file alone does not count: the connection has to be accepted within a second.
        // The file left by a killed app therefore gives false although it still exists. The probe
        // sends nothing before it is dropped.
        QLocalSocket probe;
        probe.connectToServer(socket());
        const bool connected = probe.waitForConnected(1000);
        probe.abort();
        return connected;
    }
    // Asks the process to quit first and kills it only when it has not ended within the time
    // limit, so that a stuck app cannot outlive the test. A process that has already ended is left
    // alone.
    static void end(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(kEventuallyMs)) {
            process.kill();
            process.waitForFinished(kEventuallyMs);
        }
    }

    // Declared before the bus so that it is destroyed after it: the folder goes away only once the
    // bus object is gone.
    QTemporaryDir dir;
    TestDBusDaemon bus;
};

} // namespace

// The tests work at two levels. Most put two SingleInstance objects on one socket path inside this
// process, the first as the running app and the second as the later start; the others launch the
// real program through AppProcesses. Qt Test calls each private slot as a test, once per row where
// a slot with the same name and the ending _data supplies rows.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test and each data row, failed ones included. Demo mode is a
    // static switch, so without the reset it would carry over from one test to the next.
    void cleanup() { DemoMode::setActive(false); }

    void argumentsParse()
    {
        const LaunchArguments parsed = LaunchArguments::parse(
            { "--demo", "halvery://session/abc", "https://example.org/x", "HALVERY://session/def", "--other" });
        QVERIFY(parsed.demo);
        QCOMPARE(parsed.links.size(), 2);
        QVERIFY(!LaunchArguments::parse({ "halvery-not-a-link" }).demo);
    }

    void commandLineAnsweredAlone_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status"); // -1: nothing answered, the app starts
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The version row expects this text with its line break. Expected output is compared as a
        // beginning and expected errors as a part, so the other rows need to give only the telling
        // words.
        const QString version = QStringLiteral("Halvery " HALVERY_VERSION "\n");
        QTest::newRow("nothing") << QStringList {} << -1 << QString() << QString();
        QTest::newRow("demo and a link") << QStringList { "--demo", "halvery://session/a" } << -1 << QString()
                                         << QString();
        QTest::newRow("help") << QStringList { "--help" } << 0 << "Usage: halvery" << QString();
        QTest::newRow("short help after a link")
            << QStringList { "halvery://session/a", "-h" } << 0 << "Usage: halvery" << QString();
        QTest::newRow("version") << QStringList { "--version" } << 0 << version << QString();
        QTest::newRow("unknown") << QStringList { "--frobnicate" } << 2 << QString() << "unknown option '--frobnicate'";
        QTest::newRow("unknown after demo")
            << QStringList { "--demo", "-x" } << 2 << QString() << "unknown option '-x'";
        QTest::newRow("qt options") << QStringList { "-platform", "offscreen", "--style=Fusion", "-reverse" } << -1
                                    << QString() << QString();
        // The option -style takes the next argument as its value, so --help is used up here and
        // must not bring out the usage text.
        QTest::newRow("qt option's value is not an option")
            << QStringList { "-style", "--help" } << -1 << QString() << QString();
        QTest::newRow("a link after the end of options")
            << QStringList { "--", "--version" } << -1 << QString() << QString();
        // The option -reverse is accepted in an earlier row, but it takes no value. Written with
        // =yes it matches nothing known and ends with status 2.
        QTest::newRow("a value on a lone option")
            << QStringList { "--reverse=yes" } << 2 << QString() << "unknown option";
    }

    void commandLineAnsweredAlone()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const auto answer = LaunchArguments::answerAlone(arguments);
        // An answer is present exactly when the row's status is not negative. For --help the
        // status is 0, so an answer must exist; for an empty command line it is -1, so there must
        // be none and the remaining checks are skipped.
        QCOMPARE(answer.has_value(), status >= 0);
        if (!answer)
            return;
        QCOMPARE(answer->status, status);
        // An empty expectation means that nothing may be written. It needs its own branch, because
        // every text starts with the empty text and the comparison below would then accept
        // anything.
        if (out.isEmpty())
            QVERIFY(answer->out.isEmpty());
        else
            QVERIFY2(answer->out.startsWith(out), qPrintable(answer->out));
        if (err.isEmpty())
            QVERIFY(answer->err.isEmpty());
        else
            QVERIFY2(answer->err.contains(err), qPrintable(answer->err));
    }

    // The real program answers --version and an unknown option with no
    // display, and hands neither to a Halvery that runs.
    void commandLineAnsweredWithoutStartingOrHandingOver()
    {
        AppProcesses apps;
        QString why;
        if (!apps.start(&why))
            QSKIP(qPrintable(why));
        std::unique_ptr<QProcess> first = apps.launch({ QStringLiteral("--demo") });
        // A failed check returns from the test at once; the guard makes sure that the running app
        // is still ended on that path.
        auto endFirst = qScopeGuard([&] { AppProcesses::end(*first); });
        // The short-lived starts below prove something only if there is a running app they could
        // have handed their arguments to, so the test waits until it answers.
        QTRY_VERIFY_WITH_TIMEOUT(apps.answers(), kEventuallyMs);

        struct Case
        {
            QString option;
            int status;
            QByteArray out;
            QByteArray err;
        };
        for (const Case &c : { Case { "--version", 0, "Halvery " HALVERY_VERSION "\n", {} },
                 Case { "--help", 0, "Usage: halvery", {} }, Case { "--bogus", 2, {}, "unknown option '--bogus'" } }) {
            // Set up by hand and not through launch(), which throws standard output away and
            // forwards errors; here both are read back and compared.
            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("DISPLAY"));
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
            // With no platform named and no display to reach, the answer has to come before the
            // program needs a window system.
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
            // The same runtime folder as the running app, so that a hand-over would find its
            // socket if the program tried one.
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), apps.runtime());
            process.setProcessEnvironment(env);
            process.start(QStringLiteral(HALVERY_APP_PROGRAM), { c.option });
            // The options must make the process end by itself. One that went on to start as an app
            // would run into the time limit and fail here.
            QVERIFY(process.waitForFinished(kEventuallyMs));
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(process.exitCode(), c.status);
            const QByteArray out = process.readAllStandardOutput();
            const QByteArray err = process.readAllStandardError();
            QVERIFY2(c.out.isEmpty() ? out.isEmpty() : out.startsWith(c.out), out.constData());
            QVERIFY2(c.err.isEmpty() ? err.isEmpty() : err.contains(c.err), err.constData());
        }
        // Nothing reached the running app: it is still the one answering.
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(apps.answers());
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
        // Both objects live in this process and share only the path. Whichever listens first is
        // the running instance; listen() returning false tells the second that it has to hand
        // over.
        SingleInstance running(path);
        QVERIFY(running.listen());
        // Connected before the spy, and slots run in the order they were connected. When the spy
        // has recorded the signal, the arguments have already been applied, so the selection can
        // be checked right after the wait.
        connect(&running, &SingleInstance::argumentsReceived, this,
            [&](const QStringList &arguments) { LaunchArguments::parse(arguments).apply(controller, windows); });
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);

        // The second process finds the first and hands over.
        SingleInstance second(path);
        QVERIFY(!second.listen());
        QVERIFY(second.handOver({ QStringLiteral("halvery://session/") + id }));
        // The wait counts only a signal that comes while it runs. It also turns the event loop,
        // which the listener in this same thread needs to take in what the second instance sent.
        QVERIFY(received.wait(halvery::test::kEventuallyMs));
        QCOMPARE(received.first().first().toStringList(), QStringList { QStringLiteral("halvery://session/") + id });
        QCOMPARE(window->shell().selectedID(), std::optional<QString>(id));

        // A link to anything but a session is refused.
        QVERIFY(second.handOver({ QStringLiteral("halvery://command/rm") }));
        QVERIFY(received.wait(halvery::test::kEventuallyMs));
        // The hand-over itself succeeded and the signal came, so the refusal happens on the
        // receiving side: the arguments arrive, and the session selected before stays selected.
        QCOMPARE(window->shell().selectedID(), std::optional<QString>(id));
    }

    // The main window closed while the app runs on: starting the app again,
    // or handing it a link, brings a window back (with the linked session),
    // so a running app is never left without one to reach.
    void aClosedWindowReopensOnHandOver_data()
    {
        QTest::addColumn<bool>("withLink");
        QTest::newRow("started again") << false;
        QTest::newRow("handed a session link") << true;
    }
    void aClosedWindowReopensOnHandOver()
    {
        QFETCH(bool, withLink);
        ShellFixture f;
        AppController &controller = f.build(true);
        AppWindows windows(controller, f.splits);
        // A QPointer turns null when its object is deleted, which is how the test below tells a
        // deleted window from one that is merely hidden.
        QPointer<MainWindow> first = windows.openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(first));
        first->close();
        // Closing leaves the deletion of the window to a posted event, and no event loop has run
        // since. Sending the deferred deletes now makes the window really go, so that the
        // hand-over starts from an app with no window at all.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QVERIFY(windows.windows().isEmpty());
        const QString id = f.store().sessions().last().id;

        const QString path = f.dir.filePath(QStringLiteral("halvery.socket"));
        SingleInstance running(path);
        QVERIFY(running.listen());
        connect(&running, &SingleInstance::argumentsReceived, this,
            [&](const QStringList &arguments) { LaunchArguments::parse(arguments).apply(controller, windows); });
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);
        SingleInstance second(path);
        QVERIFY(!second.listen());
        // Stays empty for a plain second start. An empty list is still a message: the running app
        // must receive it and open a window.
        QStringList handed;
        if (withLink)
            handed.append(QStringLiteral("halvery://session/") + id);
        QVERIFY(second.handOver(handed));
        QVERIFY(received.wait(halvery::test::kEventuallyMs));

        QCOMPARE(windows.windows().size(), 1);
        MainWindow *reopened = windows.windows().first();
        QVERIFY(QTest::qWaitForWindowExposed(reopened));
        QVERIFY(reopened->isVisible());
        if (withLink)
            QCOMPARE(reopened->shell().selectedID(), std::optional<QString>(id));
        // A second hand-over with the window up opens no other.
        QVERIFY(second.handOver({}));
        // The spy still holds the first signal, but the wait asks for a new one, so the count
        // below is taken after the second hand-over has been applied.
        QVERIFY(received.wait(halvery::test::kEventuallyMs));
        QCOMPARE(windows.windows().size(), 1);
    }

    // The main window minimized: starting the app again, or handing it a
    // link, brings it back from the launcher in front.
    void aMinimizedWindowComesBackOnHandOver_data()
    {
        QTest::addColumn<bool>("withLink");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("started again") << false << false;
        QTest::newRow("handed a session link") << true << false;
        QTest::newRow("maximized, started again") << false << true;
    }
    void aMinimizedWindowComesBackOnHandOver()
    {
        QFETCH(bool, withLink);
        QFETCH(bool, maximized);
        ShellFixture f;
        AppController &controller = f.build(true);
        AppWindows windows(controller, f.splits);
        MainWindow *window = windows.openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (maximized)
            window->showMaximized();
        // Minimizing comes after maximizing so that the window carries both states. Coming back
        // has to clear only the minimized one, which the comparison with maximized checks further
        // down.
        window->showMinimized();
        QVERIFY(window->isMinimized());
        const QString id = f.store().sessions().last().id;

        const QString path = f.dir.filePath(QStringLiteral("halvery.socket"));
        SingleInstance running(path);
        QVERIFY(running.listen());
        connect(&running, &SingleInstance::argumentsReceived, this,
            [&](const QStringList &arguments) { LaunchArguments::parse(arguments).apply(controller, windows); });
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);
        SingleInstance second(path);
        QVERIFY(!second.listen());
        QStringList handed;
        if (withLink)
            handed.append(QStringLiteral("halvery://session/") + id);
        QVERIFY(second.handOver(handed));
        QVERIFY(received.wait(halvery::test::kEventuallyMs));

        QCOMPARE(windows.windows().size(), 1);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isMinimized());
        QCOMPARE(window->isMaximized(), maximized);
        // Being visible is not enough: the window must also become the active one, since it may
        // come back behind others.
        QVERIFY(QTest::qWaitForWindowActive(window));
        if (withLink)
            QCOMPARE(window->shell().selectedID(), std::optional<QString>(id));
    }

    // A second start hands over what its launcher gave it: the running app
    // asks the window manager to activate its window for that start (which
    // brings back a window on another desktop) and ends the start feedback.
    void aSecondStartActivatesTheWindowForItsStart_data()
    {
        QTest::addColumn<QString>("startupId");
        QTest::addColumn<QString>("activationToken");
        QTest::addColumn<bool>("wasActive"); // false: no window is the current one
        QTest::newRow("X11 startup id") << "launcher-7-host-halvery-0_TIME4242"
                                        << "" << true;
        QTest::newRow("Wayland activation token") << ""
                                                  << "wl-token-0f3a" << true;
        QTest::newRow("a start from a terminal") << ""
                                                 << "" << true;
        QTest::newRow("a window never active") << "launcher-8-host-halvery-0_TIME4343"
                                               << "" << false;
    }
    void aSecondStartActivatesTheWindowForItsStart()
    {
        QFETCH(QString, startupId);
        QFETCH(QString, activationToken);
        QFETCH(bool, wasActive);
        ShellFixture f;
        AppController &controller = f.build(true);
        RecordingWindowActivation activation;
        AppWindows windows(controller, f.splits);
        windows.setActivation(&activation);
        MainWindow *window = windows.openWindow(std::nullopt, wasActive);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The app started on another desktop: none of its windows was ever active.
        if (!wasActive)
            controller.windows().setCurrent(nullptr);
        // Checks the setup before the hand-over: the last row must really start with no current
        // window, or it would only repeat the rows above it.
        QCOMPARE(controller.windows().current() != nullptr, wasActive);

        const QString path = f.dir.filePath(QStringLiteral("halvery.socket"));
        SingleInstance running(path);
        QVERIFY(running.listen());
        connect(&running, &SingleInstance::argumentsReceived, this,
            [&](const QStringList &arguments, const StartupToken &startup) {
                // Unlike the tests that parse and apply the arguments themselves, this one passes
                // the startup token along, because the activation and the end of the start
                // feedback are both tied to it.
                LaunchArguments::applyHandedOver(arguments, startup, controller, windows);
            });
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);
        SingleInstance second(path);
        const StartupToken startup { startupId, activationToken };
        // Hands over without calling listen() first; the second instance needs only the path and
        // the running listener.
        QVERIFY(second.handOver({}, startup));
        QVERIFY(received.wait(halvery::test::kEventuallyMs));

        // Exactly one activation is expected, so a hand-over that raised the window twice would
        // fail as well.
        QCOMPARE(activation.activations.size(), 1);
        QCOMPARE(activation.activations.first().window.data(), window->windowHandle());
        QCOMPARE(activation.activations.first().startup, startup);
        // Holds for the terminal row too, where both parts of the token are empty: the start is
        // still reported as completed, once, with that empty token.
        QCOMPARE(activation.completed, QList<StartupToken> { startup });
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    void staleSocketIsReplaced()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("halvery.socket"));
        {
            // The inner block ends this listener, so nobody answers on the path when the file is
            // put there.
            SingleInstance gone(path);
            QVERIFY(gone.listen());
        }
        // A plain file takes the place of the leftover socket. It accepts no connection, so
        // listen() must clear it away and take over the path instead of treating it as a running
        // instance.
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance next(path);
        QVERIFY(next.listen());
        // The other side of the rule: a path is taken over only when nobody answers on it. With
        // next listening, a further instance is turned away.
        QVERIFY(!SingleInstance(path).listen());
    }

    // The socket lives only in a folder this user owns with mode 0700: the
    // runtime folder when it is one, else a private folder made under the
    // cache; never a shared place.
    void socketFolderIsPrivate_data()
    {
        QTest::addColumn<QString>("runtime"); // "none", "private", "open" (0755)
        QTest::addColumn<QString>("cache"); // "none", "fresh", "open" (its halvery-run is 0755)
        QTest::addColumn<QString>("expected"); // "runtime", "cache" or "none"
        QTest::newRow("private runtime folder") << "private"
                                                << "fresh"
                                                << "runtime";
        QTest::newRow("no runtime folder") << "none"
                                           << "fresh"
                                           << "cache";
        QTest::newRow("runtime folder open to others") << "open"
                                                       << "fresh"
                                                       << "cache";
        // A halvery-run folder that already exists with mode 0755 is refused. It is not tightened
        // and then used, so the result is no path at all.
        QTest::newRow("cache folder open to others") << "none"
                                                     << "open"
                                                     << "none";
        QTest::newRow("nothing private") << "open"
                                         << "none"
                                         << "none";
    }
    void socketFolderIsPrivate()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, cache);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString runtimeFolder = dir.filePath(QStringLiteral("run"));
        // Stays empty in the rows without a runtime folder, which is how socketPathIn() is told
        // that there is none.
        QString runtimePath;
        if (runtime != "none") {
            QVERIFY(QDir().mkpath(runtimeFolder));
            // The mode is set by its own call because the mode of a newly made folder depends on
            // the umask of whoever runs the test.
            QCOMPARE(::chmod(QFile::encodeName(runtimeFolder).constData(), runtime == "private" ? 0700 : 0755), 0);
            runtimePath = runtimeFolder;
        }
        QString cachePath;
        if (cache != "none") {
            cachePath = dir.filePath(QStringLiteral("cache"));
            // In the fresh rows not even the cache folder exists yet, so socketPathIn() has to
            // create it together with halvery-run.
            if (cache == "open") {
                QVERIFY(QDir().mkpath(cachePath + QStringLiteral("/halvery-run")));
                QCOMPARE(::chmod(QFile::encodeName(cachePath + QStringLiteral("/halvery-run")).constData(), 0755), 0);
            }
        }
        const QString path = SingleInstance::socketPathIn(runtimePath, cachePath);
        if (expected == "runtime")
            QCOMPARE(path, runtimeFolder + QStringLiteral("/halvery.socket"));
        else if (expected == "cache")
            QCOMPARE(path, cachePath + QStringLiteral("/halvery-run/halvery.socket"));
        else
            QVERIFY(path.isEmpty());
        if (expected == "cache") {
            struct stat info;
            QCOMPARE(::stat(QFile::encodeName(cachePath + QStringLiteral("/halvery-run")).constData(), &info), 0);
            // The mask leaves just the permission bits, without the file type that st_mode also
            // holds. They must be exactly 0700, whatever the umask is.
            QCOMPARE(info.st_mode & 0777, mode_t(0700));
        }
        // Without a private folder nothing listens and nothing is handed over.
        if (path.isEmpty()) {
            SingleInstance none(path);
            // An empty path means no instance can be reached, and handOver() reports that by
            // returning false.
            QVERIFY(!none.handOver({ QStringLiteral("halvery://session/x") }));
        }
    }

    // A listener run by another user gets nothing, even where it can be reached.
    void nothingGoesToAnotherUser()
    {
        // Only root can start a process under another user id, so an ordinary run skips this test.
        if (::getuid() != 0)
            QSKIP("needs to run a listener as another user");
        QTemporaryDir dir;
        // A temporary folder is open to its owner alone; the listener runs as another user and
        // must be able to create its socket in it.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const QString path = dir.filePath(QStringLiteral("halvery.socket"));
        QProcess listener;
        // The script prints ready only once it is listening, so the hand-over cannot come too
        // early. It then accepts one connection, reads once and prints how many bytes it got.
        listener.start(QStringLiteral("setpriv"),
            { "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c",
                QStringLiteral("import socket,sys\n"
                               "s=socket.socket(socket.AF_UNIX)\ns.bind(sys.argv[1])\ns.listen(1)\n"
                               "print('ready',flush=True)\nc,_=s.accept()\nd=c.recv(65536)\n"
                               "print('got',len(d),flush=True)\n"),
                path });
        if (!listener.waitForStarted(kEventuallyMs) || !listener.waitForReadyRead(kEventuallyMs))
            QSKIP("no listener as another user here");
        QVERIFY(listener.readAll().contains("ready"));
        SingleInstance second(path);
        // This is also a check: Qt Test fails the test when the announced warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("belongs to another user"));
        QVERIFY(!second.handOver({ QStringLiteral("halvery://pair?secret=s3cret") }));
        QVERIFY(listener.waitForFinished(kEventuallyMs));
        // A read that yields 0 bytes means the other end closed the connection without sending.
        // The second instance did connect, then, but looked at the owner of the listener before it
        // wrote its arguments.
        QCOMPARE(listener.readAll().trimmed(), QByteArray("got 0"));
    }

    // Two starts of the app itself: the second hands its link to the first
    // and ends with success; a first instance killed without cleaning up
    // leaves a socket the next start replaces. The socket is the user's alone.
    void aSecondAppHandsOverToTheFirst()
    {
        AppProcesses apps;
        QString why;
        if (!apps.start(&why))
            QSKIP(qPrintable(QStringLiteral("no test bus: ") + why));

        std::unique_ptr<QProcess> first = apps.launch({ QStringLiteral("--demo") });
        QVERIFY(first->waitForStarted(kEventuallyMs));
        // A started process is not yet a listening one, so the socket is polled until it answers.
        // Launched earlier, the second app could find nobody and become the running instance
        // itself.
        QTRY_VERIFY(apps.answers());
        // All permission bits for the group and for others; none of them may be set on the socket
        // file, whatever the owner's bits are.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        const QFileInfo socket(apps.socket());
        QCOMPARE(socket.ownerId(), ::getuid());
        QCOMPARE(socket.permissions() & others, QFile::Permissions());

        std::unique_ptr<QProcess> second = apps.launch({ QStringLiteral("halvery://session/demo-1") });
        QVERIFY(second->waitForFinished(kEventuallyMs));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        // Success alone would not show a hand-over. The second process ended by itself while the
        // first runs on, so the link went to the first and did not start another app.
        QCOMPARE(first->state(), QProcess::Running);

        // Killed: the socket file stays behind, answering nobody.
        first->kill();
        // A killed process runs no cleanup, so its socket file remains. The wait makes sure that
        // the process is gone before the socket is probed.
        QVERIFY(first->waitForFinished(kEventuallyMs));
        QVERIFY(QFileInfo::exists(apps.socket()));
        QVERIFY(!apps.answers());
        std::unique_ptr<QProcess> next = apps.launch({ QStringLiteral("--demo") });
        QVERIFY(next->waitForStarted(kEventuallyMs));
        QTRY_VERIFY(apps.answers());
        // Shows that the replaced socket works in full: the next app not only answers on it, it
        // also takes a hand-over from a later start.
        std::unique_ptr<QProcess> third = apps.launch({ QStringLiteral("halvery://session/demo-1") });
        QVERIFY(third->waitForFinished(kEventuallyMs));
        QCOMPARE(third->exitCode(), 0);
        QCOMPARE(next->state(), QProcess::Running);
        AppProcesses::end(*next);
    }

    void quitSignalsRunOnTheMainThread()
    {
        int quits = 0;
        QuitSignals signals([&quits] { ++quits; });
        // Checked before the signal is raised, because an unhandled SIGINT would end the whole
        // test program.
        QVERIFY(signals.isInstalled());
        QSignalSpy spy(&signals, &QuitSignals::received);
        ::raise(SIGINT);
        // The signal object passes the news on through the event loop, which runs during this wait
        // and not inside raise().
        QVERIFY(spy.wait(halvery::test::kEventuallyMs));
        QCOMPARE(spy.first().first().toInt(), SIGINT);
        // By the time the spy has seen the signal, the quit callback must have run, and only once
        // for one SIGINT.
        QCOMPARE(quits, 1);
    }
};

HALVERY_TEST(SingleInstanceTest);

#include "tst_singleinstance.moc"
