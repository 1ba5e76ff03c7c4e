#include "platform/IdleTimeSource.h"

#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

namespace halvery {

namespace {

constexpr int kCallTimeoutMs = 2000;

QDBusMessage call(DesktopIdleTimeSource::Service service)
{
    if (service == DesktopIdleTimeSource::Service::mutter)
        return QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
            QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), QStringLiteral("org.gnome.Mutter.IdleMonitor"),
            QStringLiteral("GetIdletime"));
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("GetSessionIdleTime"));
}

} // namespace

DesktopIdleTimeSource::DesktopIdleTimeSource(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

void DesktopIdleTimeSource::read(QObject *context, std::function<void(std::optional<double>)> done)
{
    ask(m_known, context, std::move(done));
}

void DesktopIdleTimeSource::ask(
    Service service, QPointer<QObject> context, std::function<void(std::optional<double>)> done)
{
    if (service == Service::none || !m_bus.isConnected()) {
        QMetaObject::invokeMethod(
            context.data(), [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call(service), kCallTimeoutMs), context.data());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context.data(),
        [this, service, context, done = std::move(done)](QDBusPendingCallWatcher *w) mutable {
            w->deleteLater();
            const QDBusMessage reply = w->reply();
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                bool ok = false;
                const qulonglong ms = reply.arguments().constFirst().toULongLong(&ok);
                if (ok) {
                    m_known = service;
                    done(double(ms) / 1000.0);
                    return;
                }
            }
            const Service next = service == Service::mutter ? Service::screenSaver : Service::none;
            m_known = next;
            if (context)
                ask(next, context, std::move(done));
        });
}

} // namespace halvery
