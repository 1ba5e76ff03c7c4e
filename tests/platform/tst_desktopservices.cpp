// The desktop services against the real programs a Linux desktop runs, each
// on a private bus the test starts and ends: waiting notifications shown,
// replaced, withdrawn and clicked in dunst; the launcher badge's signal as a
// dock receives it; the login item's files as systemd and an autostart
// reader take them.

#include "support/AwaitTask.h"
#include "support/FlushWatch.h"
#include "support/TestMain.h"
#include "support/TestNotificationServer.h"

#include "net/Clock.h"
#include "net/DiskWriter.h"
#include "net/local/ProcessRunner.h"
#include "platform/AppIconBadge.h"
#include "platform/EmbeddedServerLoginItem.h"
#include "platform/WaitingNotificationCenter.h"
#include "store/notify/NotificationRouter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

#define START_SERVER(server)                                                                                           \
    TestNotificationServer server;                                                                                     \
    {                                                                                                                  \
        QString why;                                                                                                   \
        if (!server.start(&why))                                                                                       \
            QSKIP(qPrintable(QStringLiteral("no notification server: ") + why));                                       \
    }

bool post(SystemWaitingNotificationCenter &center, const QString &identifier, const QString &title, const QString &body)
{
    return await(center.post(
        identifier, title, body, QStringLiteral("S1"), 1500, QStringLiteral("E1"), QStringLiteral("srv"), false));
}

// What a dock keeps of the launcher entries it hears.
class LauncherListener : public QObject
{
    Q_OBJECT
public:
    QList<QPair<QString, QVariantMap>> updates;

public Q_SLOTS:
    void update(const QString &app, const QVariantMap &properties) { updates.append({ app, properties }); }
};

QStringList &notifierLog()
{
    static QStringList lines;
    return lines;
}

void recordNotifierLog(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "quorvane.notifier")
        notifierLog().append(message);
}

// The value of `key` in the [Desktop Entry] group, string escapes undone.
QString desktopValue(const QString &text, const QString &key)
{
    bool inEntry = false;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || !line.startsWith(key + u'='))
            continue;
        const QString value = line.mid(key.size() + 1);
        QString out;
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value[i] == u'\\' && i + 1 < value.size()) {
                const QChar next = value[++i];
                out += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next;
                continue;
            }
            out += value[i];
        }
        return out;
    }
    return {};
}

// The program an Exec value runs: its first argument, quoting undone and
// field codes' "%%" read as "%".
QString execProgram(const QString &exec)
{
    QString out;
    qsizetype i = 0;
    if (exec.startsWith(u'"')) {
        for (i = 1; i < exec.size() && exec[i] != u'"'; ++i) {
            if (exec[i] == u'\\' && i + 1 < exec.size())
                ++i;
            out += exec[i];
        }
    } else {
        out = exec.section(u' ', 0, 0);
    }
    return out.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

// Answers as MemoryProcessRunner does, noting for each command whether
// `file` was on disk when it ran.
class FileWatchingRunner final : public ProcessRunner
{
public:
    QCoro::Task<ProcessResult> run(QString program, QStringList arguments) override
    {
        note();
        return script.run(std::move(program), std::move(arguments));
    }
    bool startDetached(const QString &program, const QStringList &arguments, QString *error) override
    {
        note();
        return script.startDetached(program, arguments, error);
    }

    MemoryProcessRunner script;
    QString file;
    QStringList existedAt; // "file" or "none", a command each

private:
    void note() { existedAt.append(QFile::exists(file) ? QStringLiteral("file") : QStringLiteral("none")); }
};

} // namespace

class DesktopServicesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Shown, replaced in place, withdrawn: what the server itself keeps.
    void aWaitingNotificationIsShownReplacedAndWithdrawn()
    {
        START_SERVER(server);
        VirtualClock clock;
        SystemWaitingNotificationCenter center(server.connect(QStringLiteral("app")), clock);
        QCOMPARE(await(center.ensureAuthorization()), NotificationAuthorization::granted);

        QVERIFY(post(center, QStringLiteral("n1"), QStringLiteral("Build waits"), QStringLiteral("first")));
        QTRY_COMPARE(server.displayed(), 1);
        const std::optional<quint32> id = center.serviceID(QStringLiteral("n1"));
        QVERIFY(id && *id != 0);

        QVERIFY(post(center, QStringLiteral("n1"), QStringLiteral("Build waits"), QStringLiteral("second")));
        QCOMPARE(center.serviceID(QStringLiteral("n1")), id);
        QTRY_COMPARE(server.displayed(), 1);

        center.removeDelivered({ QStringLiteral("n1") });
        QTRY_COMPARE(server.displayed(), 0);
        const QList<QVariantMap> history = server.history();
        QCOMPARE(history.size(), 1);
        QCOMPARE(history[0].value(QStringLiteral("id")).toUInt(), *id);
        QCOMPARE(history[0].value(QStringLiteral("summary")).toString(), QStringLiteral("Build waits"));
        QCOMPARE(history[0].value(QStringLiteral("body")).toString(), QStringLiteral("second"));
        QCOMPARE(history[0].value(QStringLiteral("appname")).toString(), QStringLiteral("Halvery"));
        QVERIFY(await(center.deliveredWaits()).isEmpty());
    }

    // The user clicks the notification in the server's own window: the
    // router opens its session, and the notification is gone.
    void aClickInTheServerOpensTheSession()
    {
        START_SERVER(server);
        VirtualClock clock;
        SystemWaitingNotificationCenter center(server.connect(QStringLiteral("app")), clock);
        NotificationRouter router;
        QList<SessionKey> opened;
        router.firstEntryID = [] { return std::optional<QString>("E0"); };
        router.serverEntryID = [](const QString &) { return std::optional<QString>(); };
        router.setOpenSession([&opened](const SessionKey &key) { opened.append(key); });
        center.setDelegate(&router);

        QVERIFY(post(center, QStringLiteral("n1"), QStringLiteral("Build waits"), QStringLiteral("body")));
        QTRY_COMPARE(server.displayed(), 1);
        QVERIFY(server.click(0));
        QTRY_COMPARE(opened, QList<SessionKey> { (SessionKey { "E1", "S1" }) });
        QTRY_COMPARE(server.displayed(), 0);
        QTRY_VERIFY(await(center.deliveredWaits()).isEmpty());
        center.setDelegate(nullptr);
    }

    // With the server gone the app carries on: nothing is posted, and the
    // log says so once, not at every waiting session.
    void anAbsentServerIsSaidOnce()
    {
        START_SERVER(server);
        VirtualClock clock;
        SystemWaitingNotificationCenter center(server.connect(QStringLiteral("app")), clock);
        QVERIFY(post(center, QStringLiteral("n1"), QStringLiteral("Build waits"), QStringLiteral("body")));
        server.stopServer();

        notifierLog().clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordNotifierLog);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(await(center.ensureAuthorization()), NotificationAuthorization::denied);
            QVERIFY(!post(center, QStringLiteral("n2"), QStringLiteral("Build waits"), QStringLiteral("body")));
        }
        qInstallMessageHandler(previous);
        QCOMPARE(notifierLog().size(), 1);
        QVERIFY2(
            notifierLog()[0].startsWith(QStringLiteral("No notification service: ")), qPrintable(notifierLog()[0]));
    }

    // A dock sees the summed count and hides the badge when nothing waits.
    void theLauncherBadgeSignalCarriesTheSum()
    {
        TestDBusDaemon daemon;
        QString why;
        if (!daemon.start(&why))
            QSKIP(qPrintable(QStringLiteral("no test bus: ") + why));
        QDBusConnection dock = daemon.connect(QStringLiteral("dock"));
        LauncherListener listener;
        QVERIFY(dock.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
            QStringLiteral("Update"), &listener, SLOT(update(QString, QVariantMap))));

        auto base = std::make_shared<SystemAppIconBadge>(appDesktopFile(), daemon.connect(QStringLiteral("app")));
        auto sum = std::make_shared<SummingAppIconBadge>(base);
        PartBadge first(sum, QStringLiteral("server-a"));
        PartBadge second(sum, QStringLiteral("server-b"));
        first.setCount(2);
        second.setCount(3);
        QTRY_COMPARE(listener.updates.size(), 2);
        const auto &[app, last] = listener.updates.last();
        QCOMPARE(app, QStringLiteral("application://app.halvery.Halvery.desktop"));
        QCOMPARE(last.value(QStringLiteral("count")).toLongLong(), 5);
        QCOMPARE(last.value(QStringLiteral("count")).typeId(), QMetaType::LongLong);
        QCOMPARE(last.value(QStringLiteral("count-visible")).toBool(), true);

        first.setCount(0);
        second.setCount(0);
        QTRY_COMPARE(listener.updates.size(), 4);
        QCOMPARE(listener.updates.last().second.value(QStringLiteral("count")).toLongLong(), 0);
        QCOMPARE(listener.updates.last().second.value(QStringLiteral("count-visible")).toBool(), false);
    }

    // The unit and the autostart entry as written for a server program whose
    // path needs quoting: systemd accepts the unit and finds the program;
    // the autostart entry runs that same program. Nothing runs against the
    // user's own session.
    void theLoginItemFilesAreValid()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString programDir = dir.filePath(QStringLiteral("Halvery 100% $HOME"));
        QVERIFY(QDir().mkpath(programDir));
        const QString program = programDir + QStringLiteral("/halvery-server");
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 0\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString config = dir.filePath(QStringLiteral("config"));
        const EmbeddedServerLoginItem::Paths paths { program, config + QStringLiteral("/systemd/user"),
            config + QStringLiteral("/autostart") };

        // With a systemd user manager: the unit.
        MemoryProcessRunner withSystemd;
        EmbeddedServerLoginItem unitItem(withSystemd, paths);
        await(unitItem.registerIfNeeded());
        QFile unit(unitItem.unitFilePath());
        QVERIFY2(unit.exists(), qPrintable(unitItem.unitFilePath()));
        QVERIFY(withSystemd.commands.contains(
            QStringLiteral("systemctl --user enable --now ") + EmbeddedServerLoginItem::unitName()));
        const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
        if (!analyze.isEmpty()) {
            QProcess verify;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("runtime"))));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
            env.insert(QStringLiteral("HOME"), dir.path());
            verify.setProcessEnvironment(env);
            verify.setProcessChannelMode(QProcess::MergedChannels);
            verify.start(analyze, { QStringLiteral("--user"), QStringLiteral("verify"), unit.fileName() });
            QVERIFY(verify.waitForFinished(kEventuallyMs));
            const QString output = QString::fromUtf8(verify.readAll());
            QVERIFY2(verify.exitStatus() == QProcess::NormalExit && verify.exitCode() == 0, qPrintable(output));
            QVERIFY2(!output.contains(QStringLiteral("ignoring")), qPrintable(output));
        }

        // Without one: the autostart entry, and the server started at once.
        MemoryProcessRunner withoutSystemd;
        withoutSystemd.answer(QStringLiteral("systemctl --user show-environment"), MemoryProcessRunner::exited(1));
        EmbeddedServerLoginItem entryItem(withoutSystemd, paths);
        TestDBusDaemon daemon; // a session with no systemd user manager
        QString why;
        if (!daemon.start(&why))
            QSKIP(qPrintable(QStringLiteral("no test bus: ") + why));
        entryItem.setBus(daemon.connect(QStringLiteral("app")));
        await(entryItem.registerIfNeeded());
        QFile entry(entryItem.autostartFilePath());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QCOMPARE(desktopValue(text, QStringLiteral("Type")), QStringLiteral("Application"));
        QVERIFY(!desktopValue(text, QStringLiteral("Name")).isEmpty());
        QCOMPARE(execProgram(desktopValue(text, QStringLiteral("Exec"))), program);
        QVERIFY(desktopValue(text, QStringLiteral("Hidden")).isEmpty());
        QCOMPARE(withoutSystemd.detachedCommands, QStringList { program });
        QCOMPARE(await(entryItem.state()), LoginItemState::enabled);
    }

    // Turning the login item on writes its unit (with systemd) or its
    // autostart entry (without) off the GUI thread, which turns its loop
    // meanwhile: no write into the file and no flush of it there. The
    // commands that need the file come after it is on disk.
    void theLoginItemIsWrittenOffTheGuiThread_data()
    {
        QTest::addColumn<bool>("systemd");
        QTest::newRow("unit") << true;
        QTest::newRow("autostart entry") << false;
    }
    void theLoginItemIsWrittenOffTheGuiThread()
    {
        QFETCH(bool, systemd);
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("config"));
        const EmbeddedServerLoginItem::Paths paths { dir.filePath(QStringLiteral("halvery-server")),
            config + QStringLiteral("/systemd/user"), config + QStringLiteral("/autostart") };
        FileWatchingRunner runner;
        if (!systemd)
            runner.script.answer(QStringLiteral("systemctl --user show-environment"), MemoryProcessRunner::exited(1));
        EmbeddedServerLoginItem item(runner, paths);
        const QString file = systemd ? item.unitFilePath() : item.autostartFilePath();
        runner.file = file;
        FlushWatch::start();
        await(item.registerIfNeeded());
        QCOMPARE(FlushWatch::writesOnWatchedThread(), 0);
        QCOMPARE(FlushWatch::onWatchedThread(), 0);
        QVERIFY(FlushWatch::writesElsewhere() >= 1);
        QVERIFY(FlushWatch::elsewhere() >= 1);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(written.readAll()), systemd ? item.unitFileText() : item.autostartFileText());
        if (systemd) {
            // show-environment and is-enabled before the unit, daemon-reload and enable after it.
            QCOMPARE(runner.existedAt, (QStringList { "none", "none", "file", "file" }));
        } else {
            // show-environment before the entry, the server's start after it.
            QCOMPARE(runner.existedAt, (QStringList { "none", "file" }));
            QCOMPARE(runner.script.detachedCommands, QStringList { paths.serverProgram });
        }
    }

    // A login item file that cannot be written is told where the app shows
    // its errors, and nothing that needs the file runs.
    void aLoginItemThatCannotBeWrittenIsReported_data()
    {
        QTest::addColumn<bool>("systemd");
        QTest::newRow("unit") << true;
        QTest::newRow("autostart entry") << false;
    }
    void aLoginItemThatCannotBeWrittenIsReported()
    {
        QFETCH(bool, systemd);
        QTemporaryDir dir;
        // A file where the configuration folder should be.
        const QString config = dir.filePath(QStringLiteral("config"));
        QFile blocker(config);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const EmbeddedServerLoginItem::Paths paths { dir.filePath(QStringLiteral("halvery-server")),
            config + QStringLiteral("/systemd/user"), config + QStringLiteral("/autostart") };
        MemoryProcessRunner runner;
        if (!systemd)
            runner.answer(QStringLiteral("systemctl --user show-environment"), MemoryProcessRunner::exited(1));
        EmbeddedServerLoginItem item(runner, paths);
        QStringList reports;
        DiskWriter::setFailureReport([&](const QString &text) { reports.append(text); });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("start at login")));
        await(item.registerIfNeeded());
        QTRY_COMPARE(reports.size(), 1);
        DiskWriter::setFailureReport({});
        QVERIFY2(reports.first().startsWith(QStringLiteral("Could not set the session server to start at login: ")),
            qPrintable(reports.first()));
        if (systemd) {
            QVERIFY(!runner.commands.contains(QStringLiteral("systemctl --user daemon-reload")));
            QVERIFY(!runner.commands.contains(
                QStringLiteral("systemctl --user enable --now ") + EmbeddedServerLoginItem::unitName()));
        } else {
            QVERIFY(runner.detachedCommands.isEmpty());
        }
    }
};

HALVERY_TEST(DesktopServicesTest);
#include "tst_desktopservices.moc"
