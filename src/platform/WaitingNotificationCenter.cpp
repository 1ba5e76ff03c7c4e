#include "platform/WaitingNotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcNotify, "io.corbelt.quorvane.notifications")

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

SystemWaitingNotificationCenter::SystemWaitingNotificationCenter(QObject *parent)
    : QObject(parent)
{
}

SystemWaitingNotificationCenter::~SystemWaitingNotificationCenter() = default;

SystemWaitingNotificationCenter &SystemWaitingNotificationCenter::shared()
{
    static SystemWaitingNotificationCenter center;
    return center;
}

void SystemWaitingNotificationCenter::post(const WaitingNotification &notification)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    if (!notification.sound)
        hints.insert(QStringLiteral("suppress-sound"), true);
    hints.insert(QStringLiteral("category"), QStringLiteral("im"));
    const quint32 replaces = m_serviceIDs.value(notification.id, 0);
    call << QCoreApplication::applicationName() << replaces << QString() << notification.title << notification.body
         << QStringList() << hints << qint32(-1);
    QDBusPendingCallWatcher *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    const QString id = notification.id;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<quint32> reply = *w;
        if (reply.isError())
            qCInfo(lcNotify, "Notification not shown: %s", qUtf8Printable(reply.error().message()));
        else
            m_serviceIDs.insert(id, reply.value());
        w->deleteLater();
    });
}

void SystemWaitingNotificationCenter::withdraw(const QString &id)
{
    const auto found = m_serviceIDs.constFind(id);
    if (found == m_serviceIDs.cend())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call
            = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
        call << *found;
        bus.asyncCall(call);
    }
    m_serviceIDs.erase(found);
}

} // namespace halvery
