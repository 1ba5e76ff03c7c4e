#include "platform/X11WindowActivation.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace halvery {

namespace {

Q_LOGGING_CATEGORY(lcX11Activation, "io.corbelt.quorvane.activation.x11")

// A message of the startup-notification protocol travels in pieces of 20
// bytes: the first as _NET_STARTUP_INFO_BEGIN, the rest as _NET_STARTUP_INFO.
constexpr int kStartupPieceBytes = 20;
// _NET_ACTIVE_WINDOW's source indication: a request of an application.
constexpr quint32 kFromApplication = 1;
// _NET_WM_DESKTOP's value of a window shown on every desktop.
constexpr quint32 kAllDesktops = 0xFFFFFFFF;

} // namespace

X11WindowActivation::X11WindowActivation(QString display)
    : m_display(std::move(display))
{
}

X11WindowActivation::~X11WindowActivation()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool X11WindowActivation::connectDisplay()
{
    if (m_tried)
        return m_connection != nullptr;
    m_tried = true;
    const QByteArray name = m_display.toLocal8Bit();
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        qCWarning(lcX11Activation) << "No X display to ask for window activation";
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return false;
    }
    m_root = screens.data->root;
    m_connection = connection;
    return true;
}

quint32 X11WindowActivation::atom(const char *name) const
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
    const quint32 value = reply ? reply->atom : quint32(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

void X11WindowActivation::activate(QWindow &window, const StartupToken &token)
{
    // Without the start's time, Qt's own request goes too: it carries the
    // time of the app's last input, which a window manager that guards
    // against focus stealing weighs (Qt sends it once the window is mapped).
    // So it does for a window not mapped yet (one shown just now), whose
    // request the window manager drops: it does not manage it yet.
    if (!activateWindowId(quint32(window.winId()), token) || token.timestamp() == 0 || !window.isExposed())
        window.requestActivate();
}

std::optional<quint32> X11WindowActivation::cardinal(quint32 window, const char *name) const
{
    const quint32 property = atom(name);
    if (property == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::optional<quint32> value;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const quint32 *>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

void X11WindowActivation::moveToCurrentDesktop(quint32 windowId)
{
    const std::optional<quint32> current = cardinal(m_root, "_NET_CURRENT_DESKTOP");
    if (!current)
        return; // a window manager without desktops
    const std::optional<quint32> own = cardinal(windowId, "_NET_WM_DESKTOP");
    if (own && (*own == *current || *own == kAllDesktops))
        return;
    const quint32 desktop = atom("_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE)
        return;
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = windowId;
    event.type = desktop;
    event.data.data32[0] = *current;
    event.data.data32[1] = kFromApplication;
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&event));
}

bool X11WindowActivation::activateWindowId(quint32 windowId, const StartupToken &token)
{
    if (!connectDisplay())
        return false;
    // A window manager that keeps a window on its own desktop answers an
    // application's activation request for it with no more than the
    // attention hint (openbox): the window comes to the user's desktop
    // first, where the request then raises and focuses it.
    moveToCurrentDesktop(windowId);
    const quint32 activeWindow = atom("_NET_ACTIVE_WINDOW");
    if (activeWindow == XCB_ATOM_NONE)
        return false;
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = windowId;
    event.type = activeWindow;
    event.data.data32[0] = kFromApplication;
    event.data.data32[1] = token.timestamp(); // 0: the time is not known
    event.data.data32[2] = XCB_WINDOW_NONE; // no window of ours is active
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&event));
    xcb_flush(m_connection);
    return true;
}

QByteArray X11WindowActivation::removeMessage(const QString &startupId)
{
    QByteArray id = startupId.toUtf8();
    id.replace('\\', "\\\\").replace('"', "\\\"");
    QByteArray message = "remove: ID=\"" + id + '"';
    message.append('\0');
    return message;
}

void X11WindowActivation::completeStartup(const StartupToken &token)
{
    if (token.startupId.isEmpty() || !connectDisplay())
        return;
    const quint32 begin = atom("_NET_STARTUP_INFO_BEGIN");
    const quint32 more = atom("_NET_STARTUP_INFO");
    if (begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE)
        return;
    // The message names a window of its sender: a small one made for it.
    const xcb_window_t sender = xcb_generate_id(m_connection);
    const quint32 overrideRedirect = 1;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, sender, m_root, -100, -100, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    const QByteArray message = removeMessage(token.startupId);
    for (qsizetype at = 0; at < message.size(); at += kStartupPieceBytes) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = at == 0 ? begin : more;
        const qsizetype length = std::min<qsizetype>(kStartupPieceBytes, message.size() - at);
        std::memcpy(event.data.data8, message.constData() + at, size_t(length));
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char *>(&event));
    }
    xcb_destroy_window(m_connection, sender);
    xcb_flush(m_connection);
}

} // namespace halvery
