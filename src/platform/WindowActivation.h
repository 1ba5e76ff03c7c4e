#pragma once

// Bringing a window to the user when the app is started again (a second
// start, a link opened by the desktop): the window comes to the desktop the
// user is on and the window manager is asked to activate it, and the
// launcher's start feedback ("Starting Halvery…") is ended for the start
// that asked.
//
// A start carries what the launcher gave it: on X11 the startup id of the
// startup-notification protocol (DESKTOP_STARTUP_ID), on Wayland an
// activation token (XDG_ACTIVATION_TOKEN). On X11 the window is moved to the
// current desktop, then the request is the _NET_ACTIVE_WINDOW message with
// the time the start was asked at; the start feedback ends with the "remove"
// message of the startup-notification protocol. On Wayland the token is
// handed to Qt's activation request.

#include <QtCore/QString>

#include <memory>

class QWindow;

namespace halvery {

// What one start of the app was given by its launcher.
struct StartupToken
{
    QString startupId; // X11 startup notification
    QString activationToken; // Wayland activation

    // The longest token taken from another process.
    static constexpr qsizetype kMaximumLength = 512;

    // This process's own, read from its environment.
    [[nodiscard]] static StartupToken fromEnvironment();
    // A token from another process: kept when it is printable text of at
    // most kMaximumLength characters, else empty.
    [[nodiscard]] static QString checked(const QString &token);
    [[nodiscard]] bool isEmpty() const { return startupId.isEmpty() && activationToken.isEmpty(); }
    // The X server time the start was asked at, from the startup id's
    // "_TIME<n>" ending; 0 (unknown) without one.
    [[nodiscard]] quint32 timestamp() const;

    bool operator==(const StartupToken &) const = default;
};

class WindowActivation
{
public:
    virtual ~WindowActivation() = default;

    // Asks the window manager to make `window` the active window for the
    // start that carried `token` (empty: a request of the app's own).
    virtual void activate(QWindow &window, const StartupToken &token) = 0;
    // Ends the launcher's start feedback for the start that carried `token`;
    // nothing for an empty token.
    virtual void completeStartup(const StartupToken &token) = 0;

    // The live one for the running platform ("xcb", "wayland"); elsewhere
    // one that asks Qt to activate the window.
    [[nodiscard]] static std::unique_ptr<WindowActivation> forPlatform(const QString &platformName);
};

// Where the platform has no window manager to ask (offscreen): Qt's request.
class QtWindowActivation final : public WindowActivation
{
public:
    void activate(QWindow &window, const StartupToken &token) override;
    void completeStartup(const StartupToken &) override { }
};

// Wayland: the activation token goes with Qt's activation request.
class WaylandWindowActivation final : public WindowActivation
{
public:
    void activate(QWindow &window, const StartupToken &token) override;
    void completeStartup(const StartupToken &) override { }
};

} // namespace halvery
