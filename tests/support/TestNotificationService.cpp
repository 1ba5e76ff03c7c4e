/*
 * Runs a dbus-daemon from a configuration written into a temporary folder, and answers desktop
 * notification calls arriving on a bus connection. start() has to succeed before connect(), which
 * opens connections to the address that start() read from the daemon. The service takes one such
 * connection and is reachable once registerOnBus() has succeeded. From then on bus calls run its
 * public slots, which note what they were asked in public members, and its signals go out on the
 * bus.
 */
#include "support/TestNotificationService.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QUuid>

namespace halvery::test {

namespace {

// No service files: a name nobody owns is never activated.
constexpr const char *kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

TestDBusDaemon::TestDBusDaemon() = default;

// Qt keeps connections in a registry of its own under their names, so they are removed by name
// here, before the daemon they lead to is killed. m_dir is declared before m_process and is
// therefore destroyed after it: the folder goes only when the process has been dealt with.
TestDBusDaemon::~TestDBusDaemon()
{
    for (const QString &name : std::as_const(m_names))
        QDBusConnection::disconnectFromBus(name);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool TestDBusDaemon::start(QString *why)
{
    // Keeps each failure below to one return statement; the reason is dropped when the caller
    // passed no pointer.
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty())
        return fail(QStringLiteral("dbus-daemon is not installed"));
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString configPath = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write the bus configuration"));
    // The %1 in kBusConfig becomes the temporary folder, so the daemon's socket is created there
    // too. The file is closed before the daemon starts, so that buffered text is on disk when it
    // reads it.
    config.write(QString::fromLatin1(kBusConfig).arg(m_dir.path()).toUtf8());
    config.close();
    m_process.setProgram(program);
    // --nofork keeps the daemon a direct child, so state() and kill() act on the daemon itself.
    // --print-address=1 names file descriptor 1, the standard output read below.
    m_process.setArguments({ QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
        QStringLiteral("--print-address=1") });
    m_process.start();
    if (!m_process.waitForStarted(10'000))
        return fail(QStringLiteral("dbus-daemon did not start: ") + m_process.errorString());
    // The daemon prints its address once it listens.
    while (!m_process.canReadLine()) {
        // Any output ends this wait, even part of a line, hence the loop around it. Each wait has
        // its own ten seconds, and a daemon that exits early ends it with false.
        if (!m_process.waitForReadyRead(10'000))
            return fail(QStringLiteral("dbus-daemon printed no address"));
    }
    m_address = QString::fromUtf8(m_process.readLine()).trimmed();
    if (m_address.isEmpty())
        return fail(QStringLiteral("dbus-daemon printed no address"));
    return true;
}

// Qt hands back the existing connection when a name is already in use. The UUID makes two calls
// with "client" yield two separate connections.
QDBusConnection TestDBusDaemon::connect(const QString &name)
{
    const QString unique = name + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_names.append(unique);
    return QDBusConnection::connectToBus(m_address, unique);
}

// ---------------------------------------------------------------- service

TestNotificationService::TestNotificationService(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

TestNotificationService::~TestNotificationService()
{
    unregisterFromBus();
}

// The object is exported before the name is taken, so whoever sees the name owned finds the object
// there. Calling it again while registered changes nothing and returns true.
bool TestNotificationService::registerOnBus()
{
    if (m_registered)
        return true;
    if (!m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals))
        return false;
    if (!m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        // Undoes the export: a path that is still occupied would make the next registerObject()
        // fail.
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        return false;
    }
    m_registered = true;
    return true;
}

// Goes in the reverse order, name first. The flag makes a second call harmless, such as the
// destructor's after a test has already called this.
void TestNotificationService::unregisterFromBus()
{
    if (!m_registered)
        return;
    m_registered = false;
    m_bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

void TestNotificationService::close(uint id, uint reason)
{
    Q_EMIT NotificationClosed(id, reason);
}

void TestNotificationService::invoke(uint id, const QString &actionKey)
{
    Q_EMIT ActionInvoked(id, actionKey);
}

uint TestNotificationService::Notify(const QString &appName, uint replacesId, const QString &appIcon,
    const QString &summary, const QString &body, const QStringList &actions, const QVariantMap &hints,
    int expireTimeout)
{
    // A replacement keeps the id it replaces and leaves the counter alone: calls with replacesId
    // 0, 1, 0 are answered 1, 1, 2. The replaced id is not checked against earlier ones, and all
    // three calls stay in the list.
    const uint id = replacesId != 0 ? replacesId : m_nextID++;
    notifies.append(NotifyCall { appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id });
    return id;
}

// Answers with the signal for any id, known or not, with reason 3 for a close by call. close()
// emits the same signal but leaves closeCalls untouched.
void TestNotificationService::CloseNotification(uint id)
{
    closeCalls.append(id);
    Q_EMIT NotificationClosed(id, 3);
}

QStringList TestNotificationService::GetCapabilities()
{
    return capabilities;
}

// QtDBus sends the return value first and then the non-const reference parameters, so the reply
// holds four strings: name, vendor, version, specification version.
QString TestNotificationService::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    ++serverInformationCalls;
    vendor = QStringLiteral("Halvery tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("test-notifications");
}

} // namespace halvery::test
