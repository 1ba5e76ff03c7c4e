/*
 * Tests how the app registers and restarts its local server, and how it decides when a restart is
 * due. Commands go to an in-memory runner that records them and returns prepared answers, so apart
 * from the one test of the system runner no process is started. The restarter compares the
 * server's reported version and live sessions with the app's own build, and restarts through the
 * login item. Its waiting runs on a virtual clock that the tests advance by hand.
 */
#include "net/local/EmbeddedServerIdentity.h"
#include "platform/EmbeddedServerLoginItem.h"
#include "net/local/ProcessRunner.h"
#include "store/prefs/DefaultsStore.h"
#include "store/hub/ServerRestarter.h"
#include "support/TestMain.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <QCoro/QCoroTask>

#include <QtCore/QMessageAuthenticationCode>

#include <deque>

// Lets the enum travel through a QTest data column; it has to stand at global scope, outside the
// namespace.
Q_DECLARE_METATYPE(halvery::ServerRestartPlan)

using namespace halvery;

namespace {
// Spelled out here instead of taken from the login item, so a change of the unit's name shows up
// as a failing test.
const QString kUnit = QStringLiteral("io.corbelt.quorvane.beta.server.service");

// Gives the form in which the runner records a command, its words joined by spaces. As a key for a
// prepared answer it may be shorter than the real command: "is-enabled" also answers "is-enabled"
// plus the unit name.
QString command(const QString &tail)
{
    return QStringLiteral("systemctl --user ") + tail;
}

// The item is built from the runner and the folder, so both must stay declared above it. The space
// in the program path makes the tests notice missing quotes in the written files.
struct LoginItemFixture
{
    QTemporaryDir dir;
    MemoryProcessRunner runner;
    EmbeddedServerLoginItem item { runner,
        { QStringLiteral("/opt/Hal very/halvery-server"), dir.filePath("systemd/user"), dir.filePath("autostart") } };

    // The login item probes for systemd with show-environment. Exit code 1 makes it take the
    // autostart way; without a prepared answer the probe counts as passed.
    explicit LoginItemFixture(bool systemd = true)
    {
        if (!systemd)
            runner.answer(command("show-environment"), MemoryProcessRunner::exited(1));
    }
    // A file that cannot be opened reads as empty, so a contains check on it simply fails.
    QString read(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};
} // namespace

class LocalServerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registerWithSystemd_data()
    {
        // Three of the four rows exit with 1, so the exit code alone cannot tell them apart and
        // the printed state has to decide.
        QTest::addColumn<int>("stateExit");
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QStringList>("afterState");
        QTest::addColumn<bool>("writesUnit");
        QTest::newRow("enabled") << 0 << QByteArray("enabled\n") << QStringList {} << false;
        // A masked unit is the user's own choice: registration must neither enable it nor write a
        // unit file.
        QTest::newRow("masked by the user") << 1 << QByteArray("masked\n") << QStringList {} << false;
        QTest::newRow("disabled") << 1 << QByteArray("disabled\n") << QStringList { command("enable --now " + kUnit) }
                                  << false;
        // No printed state stands for an unknown unit. The file is written first, then
        // daemon-reload makes systemd read it, and only then can enable find it.
        QTest::newRow("not found") << 1 << QByteArray()
                                   << QStringList { command("daemon-reload"), command("enable --now " + kUnit) }
                                   << true;
    }
    void registerWithSystemd()
    {
        QFETCH(int, stateExit);
        QFETCH(QByteArray, state);
        QFETCH(QStringList, afterState);
        QFETCH(bool, writesUnit);
        LoginItemFixture f;
        f.runner.answer(command("is-enabled"), MemoryProcessRunner::exited(stateExit, state));
        QCoro::waitFor(f.item.registerIfNeeded());
        // Compares the whole list, so an extra command or another order fails too.
        QCOMPARE(f.runner.commands,
            QStringList({ command("show-environment"), command("is-enabled " + kUnit) }) + afterState);
        QCOMPARE(QFile::exists(f.item.unitFilePath()), writesUnit);
        if (writesUnit) {
            QVERIFY(f.item.unitFilePath().endsWith("/systemd/user/" + kUnit));
            QVERIFY(f.read(f.item.unitFilePath()).contains("ExecStart=\"/opt/Hal very/halvery-server\"\n"));
        }
        // With systemd, "enable --now" starts the server, so a detached start would be a second
        // one.
        QVERIFY(f.runner.detachedCommands.isEmpty());
    }

    void registrationFailureIsLogged()
    {
        LoginItemFixture f;
        // The two keys do not clash: "systemctl --user enable" does not occur in "systemctl --user
        // is-enabled".
        f.runner.answer(command("is-enabled"), MemoryProcessRunner::exited(1, "disabled\n"));
        auto refused = MemoryProcessRunner::exited(1);
        refused.standardError = "Access denied";
        f.runner.answer(command("enable"), refused);
        // The text that the refused command wrote to standard error must reach the log; the test
        // fails if this message is not logged.
        QTest::ignoreMessage(QtCriticalMsg, "Login item registration failed: Access denied");
        QCoro::waitFor(f.item.registerIfNeeded());
    }

    void autostartWithoutSystemd()
    {
        LoginItemFixture f(false);
        QCoro::waitFor(f.item.registerIfNeeded());
        // After the failed probe no further systemctl command runs. The autostart file covers
        // later logins, and the detached start covers the current one.
        QCOMPARE(f.runner.commands, QStringList { command("show-environment") });
        QVERIFY(f.read(f.item.autostartFilePath()).contains("Exec=\"/opt/Hal very/halvery-server\"\n"));
        QCOMPARE(f.runner.detachedCommands, QStringList { "/opt/Hal very/halvery-server" });
        // Registered (or hidden by the user): left alone from now on.
        QCoro::waitFor(f.item.registerIfNeeded());
        QCOMPARE(f.runner.detachedCommands.size(), 1);
    }

    // A restart can fail in two ways, by a nonzero exit or by a program that does not start, and
    // each has its own log text.
    void restart_data()
    {
        QTest::addColumn<bool>("starts");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("log");
        QTest::newRow("restarted") << true << 0 << QString();
        QTest::newRow("exit 113") << true << 113 << "Server kickstart exited 113";
        // The exit code in this row is unused, because notStarted is answered instead.
        QTest::newRow("cannot start") << false << 0 << "Server kickstart failed: No such file or directory";
    }
    void restart()
    {
        QFETCH(bool, starts);
        QFETCH(int, exitCode);
        QFETCH(QString, log);
        LoginItemFixture f;
        f.runner.answer(command("restart"),
            starts ? MemoryProcessRunner::exited(exitCode)
                   : MemoryProcessRunner::notStarted("No such file or directory"));
        if (!log.isEmpty())
            QTest::ignoreMessage(QtCriticalMsg, qPrintable(log));
        QCoro::waitFor(f.item.restart());
        // A failed restart falls back to registering anew, so "exit 113" expects four commands:
        // the probe, the restart, disable, then enable --now. A restart that works ends after two.
        QStringList expected { command("show-environment"), EmbeddedServerLoginItem::restartCommand().join(u' ') };
        if (!log.isEmpty())
            expected += QStringList { command("disable " + kUnit), command("enable --now " + kUnit) };
        QCOMPARE(f.runner.commands, expected);
        // The expected list above is built from restartCommand() itself, so its words are checked
        // here literally.
        QCOMPARE(EmbeddedServerLoginItem::restartCommand(), (QStringList { "systemctl", "--user", "restart", kUnit }));
    }

    void systemRunner()
    {
        // Uses real processes. A program that ran and exited with 3 counts as started, whereas a
        // missing one is told by the started flag and not by an exception.
        SystemProcessRunner runner;
        const ProcessResult ran = QCoro::waitFor(runner.run("sh", { "-c", "echo hi; exit 3" }));
        QVERIFY(ran.started);
        QCOMPARE(ran.exitCode, 3);
        QCOMPARE(ran.standardOutput, QByteArray("hi\n"));
        const ProcessResult missing = QCoro::waitFor(runner.run("/nonexistent/halvery-helper", {}));
        QVERIFY(!missing.started);
    }

    // The app is version 2.3.1, build 812, and the server reports both in one string, "2.3.1
    // (812)". A server that reports no version is left alone.
    void restartPlan_data()
    {
        QTest::addColumn<qint64>("live");
        QTest::addColumn<QString>("serverVersion"); // "" for none
        QTest::addColumn<QString>("confirmed"); // "" for none
        QTest::addColumn<ServerRestartPlan>("plan");
        QTest::newRow("same version") << qint64(3) << "2.3.1 (812)"
                                      << "" << ServerRestartPlan::UpToDate;
        QTest::newRow("no version") << qint64(3) << ""
                                    << "" << ServerRestartPlan::UpToDate;
        QTest::newRow("other version, idle") << qint64(0) << "2.3.0 (800)"
                                             << "" << ServerRestartPlan::RestartNow;
        QTest::newRow("other version, busy") << qint64(3) << "2.3.0 (800)"
                                             << "" << ServerRestartPlan::RestartWhenIdle;
        QTest::newRow("busy, user confirmed") << qint64(3) << "2.3.0 (800)"
                                              << "812" << ServerRestartPlan::RestartNow;
        // A confirmation counts for one build: 790 does not match the app's 812, so the three live
        // sessions still hold the restart back.
        QTest::newRow("busy, older confirmation") << qint64(3) << "2.3.0 (800)"
                                                  << "790" << ServerRestartPlan::RestartWhenIdle;
    }
    void restartPlan()
    {
        QFETCH(qint64, live);
        QFETCH(QString, serverVersion);
        QFETCH(QString, confirmed);
        QFETCH(ServerRestartPlan, plan);
        LoginItemFixture f;
        EmbeddedServerIdentity identity(QUrl("http://127.0.0.1:1"));
        MemoryDefaultsStore defaults;
        // An empty column means that the key is absent, which is not the same as a stored empty
        // string.
        if (!confirmed.isEmpty())
            defaults.setValue(ServerRestarter::kConfirmedUpdateBuildKey, confirmed);
        ServerRestarter restarter(f.item, identity, defaults, "2.3.1", "812");
        const EmbeddedServerHealth health { live,
            serverVersion.isEmpty() ? std::nullopt : std::optional(serverVersion) };
        QCOMPARE(restarter.plan(health), plan);
    }

    // Busy with another version: ask every minute; restart once idle, then
    // forget the server's proven identity and the confirmation.
    void waitsUntilIdleInVirtualTime()
    {
        LoginItemFixture f;
        EmbeddedServerIdentity identity(QUrl("http://127.0.0.1:1"), [] { return std::optional<QString>(); });
        MemoryDefaultsStore defaults;
        // This older confirmation must not speed up the restart, but it has to be gone afterwards.
        defaults.setValue(ServerRestarter::kConfirmedUpdateBuildKey, QStringLiteral("790"));
        VirtualClock clock;
        // One answer for each poll: three sessions at launch, no answer after one minute, one
        // session after two, none after three.
        std::deque<std::optional<EmbeddedServerHealth>> answers { EmbeddedServerHealth { 3, "2.3.0 (800)" },
            std::nullopt, EmbeddedServerHealth { 1, "2.3.0 (800)" }, EmbeddedServerHealth { 0, "2.3.0 (800)" } };
        int asked = 0;
        ServerRestarter restarter(f.item, identity, defaults, "2.3.1", "812", clock,
            [&]() -> QCoro::Task<std::optional<EmbeddedServerHealth>> {
                ++asked;
                // The queue is read without a check for empty, so a test must not cause more polls
                // than it has answers.
                auto next = answers.front();
                answers.pop_front();
                co_return next;
            });
        QTest::ignoreMessage(QtInfoMsg, "Server restart: waiting for running sessions to end");
        QTest::ignoreMessage(QtInfoMsg, "Server restart: kickstarting the login item");
        restarter.checkAfterLaunch();
        QVERIFY(restarter.isWaiting());
        restarter.checkAfterLaunch(); // a wait runs: nothing more
        // The first question is asked at launch, before the clock moves, and the second call adds
        // none.
        QCOMPARE(asked, 1);
        // Two intervals bring the count from 1 to 3. A missing answer does not count as idle, so
        // the wait goes on.
        clock.advance(ServerRestarter::kIdlePollMs * 2); // no answer, then one session still live
        QCOMPARE(asked, 3);
        QVERIFY(f.runner.commands.isEmpty());
        clock.advance(ServerRestarter::kIdlePollMs);
        QCOMPARE(asked, 4);
        QVERIFY(!restarter.isWaiting());
        // Looks for the restart among the commands, as the systemd probe is recorded too.
        QVERIFY(f.runner.commands.contains(EmbeddedServerLoginItem::restartCommand().join(u' ')));
        QVERIFY(!defaults.contains(ServerRestarter::kConfirmedUpdateBuildKey));
        // No timer may be left once the wait is over.
        QCOMPARE(clock.pendingCount(), 0);
    }

    void waitEndsWhenTheServerCaughtUp()
    {
        LoginItemFixture f;
        EmbeddedServerIdentity identity(QUrl("http://127.0.0.1:1"));
        MemoryDefaultsStore defaults;
        VirtualClock clock;
        // The second answer still has two live sessions but the app's own version, so the wait
        // ends by the version and no restart is needed.
        std::deque<EmbeddedServerHealth> answers { { 2, "2.3.0 (800)" }, { 2, "2.3.1 (812)" } };
        ServerRestarter restarter(f.item, identity, defaults, "2.3.1", "812", clock,
            [&]() -> QCoro::Task<std::optional<EmbeddedServerHealth>> {
                auto next = answers.front();
                answers.pop_front();
                co_return next;
            });
        QTest::ignoreMessage(QtInfoMsg, "Server restart: waiting for running sessions to end");
        QTest::ignoreMessage(QtInfoMsg, "Server restart: the server now runs the app's version");
        restarter.checkAfterLaunch();
        clock.advance(ServerRestarter::kIdlePollMs);
        QVERIFY(!restarter.isWaiting());
        QVERIFY(f.runner.commands.isEmpty());
    }

    void restartResetsTheIdentity()
    {
        LoginItemFixture f;
        bool proved = false;
        // Plays a server that knows the token "t": it proves this by returning the hex HMAC-SHA256
        // of the nonce, keyed with the token.
        EmbeddedServerIdentity identity(
            QUrl("http://127.0.0.1:1"), [] { return std::optional<QString>(QStringLiteral("t")); },
            [&](QUrl, QString nonce) -> QCoro::Task<QString> {
                proved = true;
                co_return QString::fromLatin1(
                    QMessageAuthenticationCode::hash(nonce.toUtf8(), "t", QCryptographicHash::Sha256).toHex());
            });
        QVERIFY(QCoro::waitFor(identity.allowsToken(QUrl("http://localhost:13220"), false)));
        // Without a match at this point the last check would hold even if the restart reset
        // nothing.
        QVERIFY(proved && identity.matched());
        MemoryDefaultsStore defaults;
        ServerRestarter restarter(f.item, identity, defaults, "2.3.1", "812");
        QTest::ignoreMessage(QtInfoMsg, "Server restart: kickstarting the login item");
        QCoro::waitFor(restarter.restartServer());
        // The proof belonged to the process before the restart, so the new one has to prove itself
        // again.
        QVERIFY(!identity.matched());
    }
};

HALVERY_TEST(LocalServerTest);

#include "tst_localserver.moc"
