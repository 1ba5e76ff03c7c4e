#include "platform/HotkeyRegistering.h"

#include "platform/PortalHotkeyRegistrar.h"
#include "platform/X11HotkeyRegistrar.h"

#include <QtGui/QGuiApplication>

namespace halvery {

QString HotkeyRegistrationError::message(const QString &chord) const
{
    switch (kind) {
    case Kind::failed:
        return QStringLiteral("Could not register %1 (error %2).").arg(chord).arg(code);
    case Kind::taken:
        return QStringLiteral("Another app uses %1. Free it there, then turn this switch off and on.").arg(chord);
    case Kind::unavailable:
        return QStringLiteral("This desktop does not let apps register a global hotkey.");
    }
    return {};
}

void InertHotkeyRegistrar::registerHotkey(const HotkeyChord &, std::function<void()>, Done done)
{
    if (done)
        done(HotkeyRegistrationError { HotkeyRegistrationError::Kind::unavailable });
}

void MemoryHotkeyRegistrar::registerHotkey(const HotkeyChord &chord, std::function<void()> handler, Done done)
{
    unregister();
    ++registrations;
    if (nextError) {
        if (done)
            done(nextError);
        return;
    }
    registered = chord;
    m_handler = std::move(handler);
    if (done)
        done(std::nullopt);
}

void MemoryHotkeyRegistrar::unregister()
{
    registered.reset();
    m_handler = nullptr;
}

bool MemoryHotkeyRegistrar::press()
{
    if (!m_handler)
        return false;
    const std::function<void()> handler = m_handler;
    handler();
    return true;
}

std::unique_ptr<HotkeyRegistering> HotkeyRegistrars::forDesktop(QObject *parent)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        auto x11 = std::make_unique<X11HotkeyRegistrar>(QString(), parent);
        if (x11->isConnected())
            return x11;
    }
    if (platform.startsWith(QLatin1String("wayland")))
        return std::make_unique<PortalHotkeyRegistrar>(QDBusConnection::sessionBus(), parent);
    return std::make_unique<InertHotkeyRegistrar>(parent);
}

} // namespace halvery
