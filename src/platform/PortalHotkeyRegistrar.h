#pragma once

// The hot key through the desktop portal's global shortcuts (Wayland
// desktops): a portal session is made, the chord is bound in it as the
// preferred trigger, and the portal's `Activated` signal for the session's
// shortcut runs the handler. A bus without the portal, or a portal without
// global shortcuts, makes registration `unavailable`; a bind that leaves the
// shortcut out (the desktop gave the trigger to something else) is `taken`.

#include "platform/HotkeyRegistering.h"

#include <QtCore/QVariantMap>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>

namespace halvery {

// One entry of the portal's shortcut lists, "(sa{sv})".
struct PortalShortcut
{
    QString id;
    QVariantMap properties;
};
QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut);
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut);

class PortalHotkeyRegistrar final : public HotkeyRegistering
{
    Q_OBJECT
public:
    static constexpr auto kService = "org.freedesktop.portal.Desktop";
    static constexpr auto kPath = "/org/freedesktop/portal/desktop";
    static constexpr auto kInterface = "org.freedesktop.portal.GlobalShortcuts";
    static constexpr auto kShortcutID = "screenshot";

    explicit PortalHotkeyRegistrar(QDBusConnection bus, QObject *parent = nullptr);
    ~PortalHotkeyRegistrar() override;

    void registerHotkey(const HotkeyChord &chord, std::function<void()> handler, Done done) override;
    void unregister() override;

    // The trigger as the portal's shortcut description writes it ("CTRL+SHIFT+4").
    [[nodiscard]] static QString trigger(const HotkeyChord &chord);
    // Registers the D-Bus types of the portal's shortcut lists.
    static void registerTypes();

private Q_SLOTS:
    void sessionCreated(uint response, const QVariantMap &results, const QDBusMessage &message);
    void shortcutsBound(uint response, const QVariantMap &results, const QDBusMessage &message);
    void activated(const QDBusMessage &message);

private:
    QString requestPath(const QString &token) const;
    bool listen(const QString &path, const char *slot);
    void stopListening(const QString &path, const char *slot);
    // Sends a portal call whose answer comes as a Response on the request path in *request.
    void callPortal(const QDBusMessage &call, QString PortalHotkeyRegistrar::*request, const char *slot);
    void finish(std::optional<HotkeyRegistrationError> error);
    void closeSession();

    QDBusConnection m_bus;
    quint64 m_generation = 0;
    HotkeyChord m_chord;
    std::function<void()> m_pendingHandler;
    std::function<void()> m_handler;
    Done m_done;
    QString m_createRequest;
    QString m_bindRequest;
    QString m_session;
};

} // namespace halvery

Q_DECLARE_METATYPE(halvery::PortalShortcut)
