#include "platform/IdleTimeSource.h"

#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtGui/QGuiApplication>

#include "platform/X11IdleReader.h"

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

DesktopIdleTimeSource::DesktopIdleTimeSource(QDBusConnection bus, std::optional<QString> x11Display)
    : m_bus(std::move(bus))
    , m_x11Display(std::move(x11Display))
{
}

DesktopIdleTimeSource::~DesktopIdleTimeSource() = default;

std::optional<QString> DesktopIdleTimeSource::defaultX11Display()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return QString();
    return std::nullopt;
}

void DesktopIdleTimeSource::askX11(QPointer<QObject> context, std::function<void(std::optional<double>)> done)
{
    std::optional<double> seconds;
    if (m_x11Display) {
        if (!m_x11)
            m_x11 = std::make_unique<X11IdleReader>(*m_x11Display);
        seconds = m_x11->idleSeconds();
    }
    m_known = seconds ? Service::x11 : Service::none;
    QMetaObject::invokeMethod(
        context.data(), [done = std::move(done), seconds] { done(seconds); }, Qt::QueuedConnection);
}

void DesktopIdleTimeSource::read(QObject *context, std::function<void(std::optional<double>)> done)
{
    ask(m_known, context, std::move(done));
}

void DesktopIdleTimeSource::ask(
    Service service, QPointer<QObject> context, std::function<void(std::optional<double>)> done)
{
    if (service == Service::x11 || (service != Service::none && !m_bus.isConnected())) {
        askX11(context, std::move(done));
        return;
    }
    if (service == Service::none) {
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
            const Service next = service == Service::mutter ? Service::screenSaver : Service::x11;
            m_known = next;
            if (context)
                ask(next, context, std::move(done));
        });
}

} // namespace halvery
