#pragma once

// A window's key decision outside text fields and menus: board keys go to
// the board's keyboard focus, navigation keys and the Vim keys scroll the
// chat or the board through the window's Vim keys state, Escape closes the
// find bar or leaves the chat list for the composer. One monitor lives in
// each session screen, registered with the app's key router while it exists;
// it decides only keys of its own window.

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QKeyEvent;
class QWidget;

namespace halvery {

class AppStore;
class ShellState;

class VimKeyMonitor : public QObject
{
    Q_OBJECT
public:
    // `host` is a widget of the window (the session screen); the monitor is its child.
    VimKeyMonitor(ShellState &shell, AppStore &store, QWidget *host);
    ~VimKeyMonitor() override;

    [[nodiscard]] QWidget *window() const;
    // Whether this window takes the key. With `act` false nothing changes (the
    // question asked when a key may be a menu shortcut); with `act` true the
    // key's action is carried out.
    bool consumes(const QKeyEvent &event, const QWidget *eventWindow, bool act);

private:
    bool boardKey(const QKeyEvent &event, QWidget *window, QWidget *focus, bool act, bool &skipNavigation);
    bool navigationKey(const QKeyEvent &event, QWidget *window, QWidget *focus, bool act, bool &handled);

    QPointer<QWidget> m_host;
    QPointer<ShellState> m_shell;
    QPointer<AppStore> m_store;
};

} // namespace halvery
