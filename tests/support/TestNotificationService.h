#pragma once

// A private D-Bus session bus (a dbus-daemon of the test's own, with no
// activatable services) and a small desktop notification service on it
// (org.freedesktop.Notifications): it records every call, answers with
// increasing ids, and lets the test close notifications and invoke actions
// as a desktop would.

#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>

namespace halvery::test {

class TestDBusDaemon
{
public:
    TestDBusDaemon();
    ~TestDBusDaemon();
    TestDBusDaemon(const TestDBusDaemon &) = delete;
    TestDBusDaemon &operator=(const TestDBusDaemon &) = delete;

    // Starts the daemon; false with the reason when no bus can be started.
    bool start(QString *why = nullptr);
    [[nodiscard]] const QString &address() const { return m_address; }
    // A new connection to the bus under a name unique to this daemon.
    [[nodiscard]] QDBusConnection connect(const QString &name);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_address;
    QStringList m_names;
};

class TestNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct NotifyCall
    {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint id = 0; // the id answered
    };

    explicit TestNotificationService(QDBusConnection bus, QObject *parent = nullptr);
    ~TestNotificationService() override;

    // Takes the well-known name and exports the object; false when refused.
    bool registerOnBus();
    void unregisterFromBus();

    // What a desktop does: the notification closed for `reason` (1 expired,
    // 2 dismissed, 3 closed by a call), or an action of it invoked.
    void close(uint id, uint reason);
    void invoke(uint id, const QString &actionKey);

    QList<NotifyCall> notifies;
    QList<uint> closeCalls;
    QStringList capabilities { QStringLiteral("body"), QStringLiteral("actions") };
    int serverInformationCalls = 0;

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
        const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

Q_SIGNALS:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString &actionKey);

private:
    QDBusConnection m_bus;
    uint m_nextID = 1;
    bool m_registered = false;
};

} // namespace halvery::test
