#pragma once

// A desktop's own notification server on a private bus: dunst drawing on a
// virtual X display (Xvfb), its configuration in a temporary folder with no
// timeouts, so what it shows stays until closed. Its own record (what it
// shows, what it closed) is read over its control interface. Nothing
// outlives the object.

#include "support/TestNotificationService.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>

namespace halvery::test {

class TestNotificationServer
{
public:
    TestNotificationServer();
    ~TestNotificationServer();
    TestNotificationServer(const TestNotificationServer &) = delete;
    TestNotificationServer &operator=(const TestNotificationServer &) = delete;

    // Starts the bus, the display and the server; false with the reason
    // when one of them cannot run here.
    bool start(QString *why = nullptr);
    // Ends the server, leaving the bus without one.
    void stopServer();
    [[nodiscard]] QDBusConnection connect(const QString &name) { return m_bus.connect(name); }

    // The number of notifications shown now, or -1 when the server does not say.
    [[nodiscard]] int displayed();
    // The notifications the server closed, newest first: "id", "summary",
    // "body" and "appname" as the server keeps them.
    [[nodiscard]] QList<QVariantMap> history();
    // What a click on the notification shown at `position` does.
    bool click(uint position = 0);

private:
    QDBusMessage control(const QString &method, const QVariantList &arguments = {});

    TestDBusDaemon m_bus;
    QTemporaryDir m_dir;
    QProcess m_display;
    QProcess m_server;
    QDBusConnection m_control { QString() };
};

} // namespace halvery::test
