#include "platform/EmbeddedServerLoginItem.h"

#include "net/DiskWriter.h"
#include "net/OffThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>

#include <QCoro/QCoroSignal>

#include <memory>

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcEmbedded, "quorvane.embedded-server")

const QString kSystemctl = QStringLiteral("systemctl");

QString configHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

// The program of a unit's ExecStart line: quoted, with backslashes, quotes
// and specifiers ("%") escaped. systemd expands no variables in the program
// itself, so a "$" stays as it is.
QString unitArgument(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        if (c == u'%')
            out += u'%';
        out += c;
    }
    return u'"' + out + u'"';
}

// One argument of a desktop entry's Exec line, quoted as the desktop entry
// format asks.
QString desktopArgument(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        if (c == u'%')
            out += u'%';
        out += c;
    }
    return u'"' + out + u'"';
}

QString firstLine(const QByteArray &output)
{
    return QString::fromUtf8(output).section(u'\n', 0, 0).trimmed();
}

QString failureText(const ProcessResult &result)
{
    if (!result.started || !result.errorString.isEmpty())
        return result.errorString;
    const QString err = QString::fromUtf8(result.standardError).trimmed();
    return err.isEmpty() ? QStringLiteral("exit status %1").arg(result.exitCode) : err;
}

// Writes the file whole (its commit flushes it to the disk) on the disk
// writer's thread; true once it is there. A failure is told where the app
// shows its errors.
QCoro::Task<bool> writeFile(QString path, QString text)
{
    std::function<QString()> write = [path, text] {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder))
            return QStringLiteral("cannot create %1").arg(folder);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
            return file.errorString();
        return QString();
    };
    const QString error = co_await offThread<QString>(std::move(write), DiskWriter::shared());
    if (!error.isEmpty())
        DiskWriter::reportFailure(
            QStringLiteral("Could not set the session server to start at login: ") + error + u'.');
    co_return error.isEmpty();
}
} // namespace

EmbeddedServerLoginItem::EmbeddedServerLoginItem(ProcessRunner &runner, Paths paths)
    : m_runner(runner)
    , m_paths(std::move(paths))
{
}

EmbeddedServerLoginItem::Paths EmbeddedServerLoginItem::defaultPaths()
{
    return { QCoreApplication::applicationDirPath() + QStringLiteral("/halvery-server"),
        configHome() + QStringLiteral("/systemd/user"), configHome() + QStringLiteral("/autostart") };
}

QString EmbeddedServerLoginItem::unitName()
{
    return QString::fromLatin1(kLabel) + QStringLiteral(".service");
}

QStringList EmbeddedServerLoginItem::restartCommand()
{
    return { kSystemctl, QStringLiteral("--user"), QStringLiteral("restart"), unitName() };
}

QString EmbeddedServerLoginItem::unitFilePath() const
{
    return m_paths.systemdUserDir + u'/' + unitName();
}

QString EmbeddedServerLoginItem::unitFileText() const
{
    return QStringLiteral(
        "[Unit]\nDescription=Halvery session server\n\n[Service]\nExecStart=%1\nRestart=on-failure\n\n"
        "[Install]\nWantedBy=default.target\n")
        .arg(unitArgument(m_paths.serverProgram));
}

QString EmbeddedServerLoginItem::autostartFilePath() const
{
    return m_paths.autostartDir + u'/' + QString::fromLatin1(kLabel) + QStringLiteral(".desktop");
}

QString EmbeddedServerLoginItem::autostartFileText() const
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Halvery session server\nExec=%1\n"
                          "NoDisplay=true\nTerminal=false\n")
        .arg(desktopArgument(m_paths.serverProgram));
}

QCoro::Task<ProcessResult> EmbeddedServerLoginItem::systemctl(QStringList arguments)
{
    return m_runner.run(kSystemctl, QStringList { QStringLiteral("--user") } + arguments);
}

QCoro::Task<bool> EmbeddedServerLoginItem::hasSystemd()
{
    if (!m_hasSystemd) {
        const QStringList args1 { QStringLiteral("show-environment") };
        const ProcessResult result = co_await systemctl(args1);
        m_hasSystemd = result.started && result.exitCode == 0;
    }
    co_return *m_hasSystemd;
}

QCoro::Task<void> EmbeddedServerLoginItem::registerIfNeeded()
{
    const bool systemd = co_await hasSystemd();
    if (!systemd) {
        co_await registerAutostart();
        co_return;
    }
    const QStringList args2 { QStringLiteral("is-enabled"), unitName() };
    const ProcessResult state = co_await systemctl(args2);
    const QString status = state.started ? firstLine(state.standardOutput) : QString();
    static const QStringList kRegistered { "enabled", "enabled-runtime", "static", "indirect", "generated", "transient",
        "alias", "linked", "linked-runtime" };
    if (kRegistered.contains(status))
        co_return;
    // Masked by the user or the administrator: their choice stands.
    if (status.startsWith(QLatin1String("masked")))
        co_return;
    if (status != QLatin1String("disabled")) {
        // Not found (or unreadable): install our unit first.
        const bool written = co_await writeFile(unitFilePath(), unitFileText());
        if (!written)
            co_return;
        const QStringList args3 { QStringLiteral("daemon-reload") };
        const ProcessResult reloaded = co_await systemctl(args3);
        Q_UNUSED(reloaded)
    }
    co_await registerUnit();
}

QCoro::Task<void> EmbeddedServerLoginItem::registerUnit()
{
    const QStringList args4 { QStringLiteral("enable"), QStringLiteral("--now"), unitName() };
    const ProcessResult enabled = co_await systemctl(args4);
    if (!enabled.started || enabled.exitCode != 0)
        qCCritical(lcEmbedded, "Login item registration failed: %s", qUtf8Printable(failureText(enabled)));
}

QCoro::Task<void> EmbeddedServerLoginItem::registerAutostart()
{
    const QString path = autostartFilePath();
    if (QFile::exists(path))
        co_return; // registered, or turned off by the user (Hidden=true): left as it is
    const bool written = co_await writeFile(path, autostartFileText());
    if (!written)
        co_return;
    QString error;
    if (!m_runner.startDetached(m_paths.serverProgram, {}, &error))
        qCCritical(lcEmbedded, "Login item registration failed: %s", qUtf8Printable(error));
}

bool EmbeddedServerLoginItem::isHiddenEntry(const QString &text)
{
    bool inEntry = false;
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && line.left(equals).trimmed() == QLatin1String("Hidden"))
            return line.mid(equals + 1).trimmed() == QLatin1String("true");
    }
    return false;
}

QCoro::Task<LoginItemState> EmbeddedServerLoginItem::state()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.systemd1"),
        QStringLiteral("/org/freedesktop/systemd1"), QStringLiteral("org.freedesktop.systemd1.Manager"),
        QStringLiteral("GetUnitFileState"));
    call << unitName();
    // Asynchronous: the answer may come from this very process (tests serve
    // the manager on a private bus).
    std::unique_ptr<QDBusPendingCallWatcher, void (*)(QDBusPendingCallWatcher *)> watcher(
        new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000)), [](QDBusPendingCallWatcher *w) { w->deleteLater(); });
    if (!watcher->isFinished())
        co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    const QDBusMessage reply = watcher->reply();
    if (reply.type() == QDBusMessage::ReplyMessage) {
        const QString status = reply.arguments().value(0).toString();
        co_return status == QLatin1String("enabled") || status == QLatin1String("enabled-runtime")
            ? LoginItemState::enabled
            : LoginItemState::notRegistered;
    }
    // The manager answered that it has no such unit file.
    const QString error = reply.errorName();
    if (error.startsWith(QLatin1String("org.freedesktop.systemd1."))
        || error == QLatin1String("org.freedesktop.DBus.Error.FileNotFound"))
        co_return LoginItemState::notRegistered;
    // Nobody answers for the manager (no systemd, no bus): the autostart entry.
    QFile entry(autostartFilePath());
    if (!entry.open(QIODevice::ReadOnly))
        co_return LoginItemState::notRegistered;
    co_return isHiddenEntry(QString::fromUtf8(entry.read(64 * 1024))) ? LoginItemState::notRegistered
                                                                      : LoginItemState::enabled;
}

QCoro::Task<void> EmbeddedServerLoginItem::restart()
{
    const bool systemd = co_await hasSystemd();
    if (!systemd) {
        // Without a service manager there is no safe way to stop the running
        // server; the new version starts with the next login.
        qCInfo(lcEmbedded, "Server restart: no service manager; the server restarts at the next login");
        co_return;
    }
    const QStringList command = restartCommand();
    const QString program = command.first();
    const QStringList arguments = command.mid(1);
    const ProcessResult result = co_await m_runner.run(program, arguments);
    if (result.started && result.exitCode == 0)
        co_return;
    if (result.started)
        qCCritical(lcEmbedded, "Server kickstart exited %d", result.exitCode);
    else
        qCCritical(lcEmbedded, "Server kickstart failed: %s", qUtf8Printable(result.errorString));

    const QStringList args5 { QStringLiteral("disable"), unitName() };
    const ProcessResult disabled = co_await systemctl(args5);
    if (!disabled.started || disabled.exitCode != 0)
        qCCritical(lcEmbedded, "Server unregister failed: %s", qUtf8Printable(failureText(disabled)));
    const QStringList args6 { QStringLiteral("enable"), QStringLiteral("--now"), unitName() };
    const ProcessResult enabled = co_await systemctl(args6);
    if (!enabled.started || enabled.exitCode != 0)
        qCCritical(lcEmbedded, "Server register failed: %s", qUtf8Printable(failureText(enabled)));
}

} // namespace halvery
