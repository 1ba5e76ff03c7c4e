#pragma once

// Window activation on X11 through a connection of its own to the display:
// the window is first moved to the current desktop (a _NET_WM_DESKTOP
// request with root's _NET_CURRENT_DESKTOP, unless it is there already or
// on every desktop), then the _NET_ACTIVE_WINDOW request to the root window
// (source indication 1, an application, with the start's time), and the
// startup-notification "remove" message that ends a launcher's start
// feedback. Without a display it falls back to Qt's request and ends no
// feedback; without the start's time Qt's request goes as well.

#include "platform/WindowActivation.h"

#include <QtCore/QByteArray>

#include <optional>

struct xcb_connection_t;

namespace halvery {

class X11WindowActivation final : public WindowActivation
{
public:
    // `display` empty: $DISPLAY. The connection opens at the first request.
    explicit X11WindowActivation(QString display = {});
    ~X11WindowActivation() override;

    void activate(QWindow &window, const StartupToken &token) override;
    void completeStartup(const StartupToken &token) override;
    // The request for the X window `windowId`; false without a display to ask.
    bool activateWindowId(quint32 windowId, const StartupToken &token);

    // The startup-notification message that ends the start `startupId`, with
    // its closing NUL.
    [[nodiscard]] static QByteArray removeMessage(const QString &startupId);

private:
    bool connectDisplay();
    [[nodiscard]] quint32 atom(const char *name) const;
    // A CARDINAL property of `window`; none where it is not set.
    [[nodiscard]] std::optional<quint32> cardinal(quint32 window, const char *name) const;
    void moveToCurrentDesktop(quint32 windowId);

    QString m_display;
    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    bool m_tried = false;
};

} // namespace halvery
