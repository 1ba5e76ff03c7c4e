/*
 * Runs gnome-keyring-daemon on a private session bus with a temporary home and lets a test lock,
 * restart and inspect it. start() makes the folders and the bus first, because environment(),
 * which serves the daemon as well as the processes under test, is built from both. startDaemon()
 * and stopDaemon() handle one QProcess between them, and restart() and the destructor reuse them.
 * What the daemons print gathers in m_output across restarts.
 */
#include "support/TestKeyring.h"

#include "support/AwaitTask.h"
#include "support/Eventually.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusReply>

namespace halvery::test {

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

bool keyringFail(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

} // namespace

TestKeyring::TestKeyring() = default;

TestKeyring::~TestKeyring()
{
    stopDaemon();
}

bool TestKeyring::start(bool withDaemon, QString *why)
{
    if (!m_home.isValid())
        return keyringFail(why, QStringLiteral("no temporary folder"));
    for (const char *sub : { "home", "data", "config", "cache", "runtime" }) {
        if (!QDir(m_home.path()).mkpath(QString::fromLatin1(sub)))
            return keyringFail(why, QStringLiteral("cannot make the temporary home"));
    }
    // The XDG base directory specification demands owner-only access (0700) for a runtime folder;
    // mkpath() alone leaves the mode to the umask.
    QFile::setPermissions(
        m_home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!m_bus.start(why))
        return false;
    // This leaves m_program empty, and restart() takes the path from there, so it needs an earlier
    // start() with the daemon.
    if (!withDaemon)
        return true;
    m_program = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (m_program.isEmpty())
        return keyringFail(why, QStringLiteral("gnome-keyring-daemon is not installed (scripts/deps.sh installs it)"));
    return startDaemon(why);
}

bool TestKeyring::restart(QString *why)
{
    stopDaemon();
    return startDaemon(why);
}

QProcessEnvironment TestKeyring::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Traces of the surrounding desktop that could lead a process to the real display, keyring or
    // SSH agent, or make it take the session for KDE.
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK",
             "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "DESKTOP_SESSION" })
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    env.insert(QStringLiteral("HOME"), m_home.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
    // The desktop a GNOME keyring serves; the key store picks the secret
    // service for it.
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    // With both display variables gone, a Qt GUI process needs a platform plugin that works
    // without a display server.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

bool TestKeyring::startDaemon(QString *why)
{
    QDBusConnection bus = m_bus.connect(QStringLiteral("keyring-watch"));
    if (!bus.isConnected() || !bus.interface())
        return keyringFail(why, QStringLiteral("cannot connect to the test bus"));
    m_daemon = std::make_unique<QProcess>();
    m_daemon->setProcessEnvironment(environment());
    m_daemon->setProcessChannelMode(QProcess::MergedChannels);
    // --unlock reads the login keyring's password from standard input and
    // creates that keyring, unlocked, when there is none yet.
    m_daemon->setProgram(m_program);
    m_daemon->setArguments(
        { QStringLiteral("--foreground"), QStringLiteral("--components=secrets"), QStringLiteral("--unlock") });
    m_daemon->start();
    if (!m_daemon->waitForStarted(kEventuallyMs))
        return keyringFail(why, QStringLiteral("gnome-keyring-daemon did not start: ") + m_daemon->errorString());
    m_daemon->write(kPassword);
    // The password goes out without a newline; closing the channel gives the daemon the end of
    // input that completes it.
    m_daemon->closeWriteChannel();
    try {
        // Two things end this wait: the name appearing on the bus, or the daemon exiting, so that
        // an early exit is not waited out for the full kEventuallyMs. The state check after it
        // tells them apart and puts the daemon's output into the reason.
        spinUntil(
            [&] {
                return bus.interface()->isServiceRegistered(kSecrets).value()
                    || m_daemon->state() == QProcess::NotRunning;
            },
            kEventuallyMs);
    } catch (const std::exception &) {
        return keyringFail(why, QStringLiteral("gnome-keyring-daemon never took its name on the bus"));
    }
    if (m_daemon->state() == QProcess::NotRunning)
        return keyringFail(why, QStringLiteral("gnome-keyring-daemon ended: ") + QString::fromUtf8(daemonOutput()));
    return true;
}

void TestKeyring::stopDaemon()
{
    if (!m_daemon)
        return;
    if (m_daemon->state() != QProcess::NotRunning) {
        m_daemon->terminate();
        if (!m_daemon->waitForFinished(kEventuallyMs)) {
            m_daemon->kill();
            m_daemon->waitForFinished(kEventuallyMs);
        }
    }
    // Must come before reset(): output still buffered in the QProcess goes away with it.
    m_output += m_daemon->readAll();
    m_daemon.reset();
}

bool TestKeyring::lockDefaultCollection(QString *why)
{
    QDBusConnection bus = m_bus.connect(QStringLiteral("keyring-lock"));
    QDBusMessage alias = QDBusMessage::createMethodCall(kSecrets, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    const QDBusReply<QDBusObjectPath> collection = bus.call(alias);
    // ReadAlias answers with the path "/" when no collection has the alias. That is a valid reply,
    // so the path is checked as well.
    if (!collection.isValid() || collection.value().path() == QLatin1String("/"))
        return keyringFail(why, QStringLiteral("no default collection: ") + collection.error().message());
    QDBusMessage lock = QDBusMessage::createMethodCall(kSecrets, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
    lock << QVariant::fromValue(QList<QDBusObjectPath> { collection.value() });
    const QDBusMessage reply = bus.call(lock);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return keyringFail(why, QStringLiteral("the collection did not lock: ") + reply.errorMessage());
    return true;
}

QByteArray TestKeyring::daemonOutput()
{
    // readAll() empties the process's buffer, so each call appends only the new part and returns
    // the whole, including what earlier daemons printed.
    if (m_daemon)
        m_output += m_daemon->readAll();
    return m_output;
}

bool TestKeyring::homeHolds(const QByteArray &bytes) const
{
    // QDir::Hidden brings in dotfiles and whatever lies below dot folders; without it, data kept
    // there would be missed.
    QDirIterator it(m_home.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
            return true;
    }
    return false;
}

} // namespace halvery::test
