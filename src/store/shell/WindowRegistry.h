#pragma once

// The app's open main windows as one list of their shell states: which one
// is current (the window that became active most recently), which window
// shows a session, where a request to show a session goes, the session that
// waits for the next window while none is open, and the action that opens a
// new main window. Membership is by identity. Main thread only.

#include "store/session/SessionKey.h"
#include "store/shell/ShellState.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <functional>
#include <optional>

namespace halvery {

class AppStore;

class WindowRegistry : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    enum class ShowRoute { existingWindow, currentWindow, nextWindow };

    [[nodiscard]] QList<ShellState *> windows() const;
    [[nodiscard]] ShellState *current() const { return m_current; }
    void setCurrent(ShellState *window);

    // Registers a window (once; a second call changes nothing). A window
    // without a selection takes the pending session, unless `takesPending`
    // is false (a window opened for a session of its own leaves it for the
    // next one). The first window becomes current. A window that is
    // destroyed leaves by itself.
    void add(ShellState *window, bool takesPending = true);
    // Unregisters a window; when it was current, the last registered
    // remaining window becomes current.
    void remove(ShellState *window);

    // The first window that shows the session (its selected server, else its
    // default server, naming the key's server).
    [[nodiscard]] ShellState *window(const SessionKey &key) const;
    [[nodiscard]] ShellState *window(const QString &server, const QString &sessionID) const
    {
        return window(SessionKey { server, sessionID });
    }
    // Shows the session: brings the window that shows it to the front, else
    // selects it in the current window, else keeps it for the next window.
    ShowRoute route(const SessionKey &key, AppStore &store);

    // The sessions of `server` that windows show (selected server only).
    [[nodiscard]] QSet<QString> shownSessionIDs(const QString &server) const;
    [[nodiscard]] QSet<QString> shownSessionIDs(const QString &server, const ShellState *excluding) const;
    // The session the current window shows on `server`.
    [[nodiscard]] std::optional<QString> currentSessionID(const QString &server) const;

    // Not observed: nothing re-renders when these change.
    std::optional<SessionKey> pendingSession;
    std::function<void(const std::optional<SessionKey> &)> openWindowAction;

Q_SIGNALS:
    void windowsChanged();
    void currentChanged();

private:
    void forgetDestroyed();

    QList<QPointer<ShellState>> m_windows;
    QPointer<ShellState> m_current;
};

} // namespace halvery
