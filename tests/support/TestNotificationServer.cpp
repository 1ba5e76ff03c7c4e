/*
 * Runs dunst on a virtual X display and a private session bus, and lets a test look at and act on
 * its notifications. start() brings the parts up in order of need: bus, Xvfb, configuration file,
 * then dunst, whose environment names the first two. It also opens m_control, the connection that
 * carries the later queries and clicks, so those need a successful start(). displayed() and
 * history() pass the values they receive through plain() to strip the D-Bus wrapping.
 */
#include "support/TestNotificationServer.h"

#include "support/AwaitTask.h"
#include "support/Eventually.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>

namespace halvery::test {

namespace {

const QString kName = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kControl = QStringLiteral("org.dunstproject.cmd0");

// No timeouts: a notification stays until the app or the test closes it.
constexpr const char *kDunstConfig = R"([global]
    idle_threshold = 0
    show_age_threshold = -1
[urgency_low]
    timeout = 0
[urgency_normal]
    timeout = 0
[urgency_critical]
    timeout = 0
)";

bool serverFail(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

void stop(QProcess &process)
{
    // A process that was never started is NotRunning too, so the destructor can call this after a
    // start() that gave up halfway.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(kEventuallyMs)) {
        process.kill();
        process.waitForFinished(kEventuallyMs);
    }
}

// dunst's history values are plain or {"data": value}.
QVariant plain(const QVariant &value)
{
    // Unwraps from the outside in: a variant first, then a map, then the variant the map may hold.
    // A value {"data": "Hello"} that arrives as a QDBusArgument is read into a map and ends as
    // "Hello"; a wrapped number 2 matches neither map branch and comes out as 2. A map without
    // "data" gives an invalid QVariant.
    QVariant v = value;
    if (v.canConvert<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    if (v.canConvert<QDBusArgument>()) {
        QVariantMap map;
        v.value<QDBusArgument>() >> map;
        v = map.value(QStringLiteral("data"));
        if (v.canConvert<QDBusVariant>())
            v = v.value<QDBusVariant>().variant();
    } else if (v.typeId() == QMetaType::QVariantMap) {
        v = v.toMap().value(QStringLiteral("data"));
    }
    return v;
}

} // namespace

TestNotificationServer::TestNotificationServer() = default;

TestNotificationServer::~TestNotificationServer()
{
    stop(m_server);
    stop(m_display);
}

bool TestNotificationServer::start(QString *why)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString dunst = QStandardPaths::findExecutable(QStringLiteral("dunst"));
    if (xvfb.isEmpty() || dunst.isEmpty())
        return serverFail(why, QStringLiteral("Xvfb or dunst is not installed (scripts/deps.sh installs them)"));
    if (!m_dir.isValid())
        return serverFail(why, QStringLiteral("no temporary folder"));
    if (!m_bus.start(why))
        return false;

    // The display picks a free number and prints it.
    m_display.setProgram(xvfb);
    m_display.setArguments({ QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24") });
    // Standard output must carry nothing but the display number, so messages on standard error are
    // kept apart and dropped.
    m_display.setProcessChannelMode(QProcess::SeparateChannels);
    m_display.setStandardErrorFile(QProcess::nullDevice());
    m_display.start();
    if (!m_display.waitForStarted(kEventuallyMs))
        return serverFail(why, QStringLiteral("Xvfb did not start: ") + m_display.errorString());
    // Output can arrive in pieces, so this waits for a whole line: "99" and its newline then
    // become ":99" below.
    while (!m_display.canReadLine()) {
        if (!m_display.waitForReadyRead(kEventuallyMs))
            return serverFail(why, QStringLiteral("Xvfb printed no display"));
    }
    const QString display = u':' + QString::fromLatin1(m_display.readLine()).trimmed();

    const QString configPath = m_dir.filePath(QStringLiteral("dunstrc"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) || config.write(kDunstConfig) < 0)
        return serverFail(why, QStringLiteral("cannot write the server's configuration"));
    // QFile buffers what it writes; closing hands the text to the file before dunst reads it.
    config.close();

    m_control = m_bus.connect(QStringLiteral("notification-server"));
    if (!m_control.isConnected() || !m_control.interface())
        return serverFail(why, QStringLiteral("cannot connect to the test bus"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // dunst can draw on Wayland too, and with this variable left in it could end up on the desktop
    // that runs the tests.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path());
    m_server.setProcessEnvironment(env);
    m_server.setProgram(dunst);
    m_server.setArguments({ QStringLiteral("-config"), configPath });
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start();
    if (!m_server.waitForStarted(kEventuallyMs))
        return serverFail(why, QStringLiteral("dunst did not start: ") + m_server.errorString());
    try {
        // A started process is not yet a ready one: a call sent before dunst owns its name could
        // find no service. An exit ends the wait too, and the state check below turns it into a
        // failure with dunst's output.
        spinUntil(
            [&] {
                return m_control.interface()->isServiceRegistered(kName).value()
                    || m_server.state() == QProcess::NotRunning;
            },
            kEventuallyMs);
    } catch (const std::exception &) {
        return serverFail(why, QStringLiteral("dunst never took its name on the bus"));
    }
    if (m_server.state() == QProcess::NotRunning)
        return serverFail(why, QStringLiteral("dunst ended: ") + QString::fromUtf8(m_server.readAll()));
    return true;
}

void TestNotificationServer::stopServer()
{
    stop(m_server);
}

QDBusMessage TestNotificationServer::control(const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kName, kPath, kControl, method);
    call.setArguments(arguments);
    return m_control.call(call);
}

int TestNotificationServer::displayed()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kName, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << kControl << QStringLiteral("displayedLength");
    const QDBusMessage reply = m_control.call(call);
    // -1 keeps a failed call apart from a display without notifications, which gives 0.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    return int(plain(reply.arguments().constFirst()).toUInt());
}

QList<QVariantMap> TestNotificationServer::history()
{
    const QDBusMessage reply = control(QStringLiteral("NotificationListHistory"));
    QList<QVariantMap> out;
    // To the caller a failed call looks the same as an empty history.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    // Qt D-Bus hands over an array of string-to-variant maps undecoded, so it is walked here
    // element by element between beginArray() and endArray().
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QVariantMap entry;
        list >> entry;
        QVariantMap flat;
        for (auto it = entry.cbegin(); it != entry.cend(); ++it)
            flat.insert(it.key(), plain(it.value()));
        out.append(flat);
    }
    list.endArray();
    return out;
}

bool TestNotificationServer::click(uint position)
{
    // fromValue() keeps the position unsigned, since the D-Bus type of an argument follows its
    // QVariant type. True means that the call got a normal reply, not that the app has received
    // the action.
    return control(QStringLiteral("NotificationAction"), { QVariant::fromValue(position) }).type()
        == QDBusMessage::ReplyMessage;
}

} // namespace halvery::test
