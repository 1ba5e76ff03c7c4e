#include "support/ScreenReaderOn.h"

#include "support/TestNotificationService.h"

namespace halvery::test {

namespace {
ScreenReaderOn *g_listening = nullptr;
} // namespace

ScreenReaderOn::ScreenReaderOn()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("halvery-test-a11y-bus")))
{
}

ScreenReaderOn::~ScreenReaderOn()
{
    if (g_listening == this) {
        QAccessible::installUpdateHandler(nullptr);
        g_listening = nullptr;
    }
    m_bus.unregisterObject(QStringLiteral("/org/a11y/bus"));
    m_bus.unregisterService(QStringLiteral("org.a11y.Bus"));
    QDBusConnection::disconnectFromBus(QStringLiteral("halvery-test-a11y-bus"));
}

bool ScreenReaderOn::start(QString *why)
{
    if (!m_bus.isConnected()) {
        *why = QStringLiteral("no session bus");
        return false;
    }
    if (!m_bus.registerObject(QStringLiteral("/org/a11y/bus"), this, QDBusConnection::ExportAllSlots)
        || !m_bus.registerService(QStringLiteral("org.a11y.Bus"))) {
        *why = QStringLiteral("the accessibility bus service could not be registered");
        return false;
    }
    // The bridge asks for the bus once it sees the service, and switches on
    // when it has the answer.
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, kEventuallyMs)) {
        *why = QStringLiteral("Qt's AT-SPI bridge did not switch on");
        return false;
    }
    g_listening = this;
    QAccessible::installUpdateHandler(&ScreenReaderOn::record);
    return true;
}

QString ScreenReaderOn::GetAddress()
{
    return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
}

void ScreenReaderOn::record(QAccessibleEvent *event)
{
    if (!g_listening)
        return;
    Heard heard;
    heard.type = event->type();
    if (QAccessibleInterface *read = event->accessibleInterface(); read && read->isValid()) {
        heard.name = read->text(QAccessible::Name);
        heard.role = read->role();
        heard.state = read->state();
    }
    if (event->type() == QAccessible::StateChanged)
        heard.changed = static_cast<QAccessibleStateChangeEvent *>(event)->changedStates();
    g_listening->heard.append(heard);
}

bool runWithScreenReader(const char *function, bool *passed, QByteArray *output, QString *why)
{
    TestXDisplay display;
    if (!display.start(why))
        return false;
    TestDBusDaemon bus;
    if (!bus.start(why))
        return false;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.name);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return runInChild(function, environment, passed, output, why);
}

} // namespace halvery::test
