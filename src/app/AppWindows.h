#pragma once

// The app's main windows: opens them (for a session or empty), reopens one
// when a notification needs it and none is open, and watches the mouse over
// them: the back and forward buttons and horizontal swipes step the window's
// history; each window's press monitor turns its keyboard focus rings off;
// copy on select and paste on middle click work in every window.

#include "store/session/SessionKey.h"
#include "store/shell/ShellTypes.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <optional>

class QNativeGestureEvent;

namespace halvery {

class AppController;
class MouseTextActions;
class ShellState;
class WindowActivation;
struct StartupToken;
class MainWindow;
class MainWindowPlaces;
class SplitFractionStore;

class AppWindows : public QObject
{
    Q_OBJECT
public:
    // Installs itself as the registry's open-window action and the
    // controller's reopen hook, and filters the application's mouse events.
    AppWindows(AppController &controller, SplitFractionStore &splits, QObject *parent = nullptr);
    ~AppWindows() override;

    // Opens a window, raised and activated unless `activate` is false.
    MainWindow *openWindow(const std::optional<SessionKey> &key, bool activate = true);
    // Opens a window unless a main window is visible (dialogs and other
    // windows do not count). The controller's hook, used by notification
    // clicks, opens it without raising or activating it.
    void openMainWindowIfClosed(bool activate = true);
    [[nodiscard]] QList<MainWindow *> windows() const;
    // Where the windows stood in earlier runs: each window opens in its
    // slot's place and keeps its place there as it moves. None: the desktop
    // places every window.
    void setPlaces(MainWindowPlaces *places) { m_places = places; }
    // What asks the window manager to activate a window (none: Qt's request
    // alone); given to every window, open or opened later. Not owned.
    void setActivation(WindowActivation *activation);
    // Brings the window of `shell` (none: the last visible window opened) to
    // the front for the start that carried `startup`, and ends that start's
    // launcher feedback.
    void bringForward(ShellState *shell, const StartupToken &startup);
    // A horizontal swipe: positive steps back, negative forward.
    [[nodiscard]] static std::optional<NavigationDirection> swipeDirection(const QNativeGestureEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppController &m_controller;
    SplitFractionStore &m_splits;
    [[nodiscard]] int slotOf(const MainWindow *window) const;
    void keepPlace(MainWindow *window);

    // The open windows in the order they opened, each with its place slot.
    QList<QPointer<MainWindow>> m_windows;
    QList<int> m_slots;
    MainWindowPlaces *m_places = nullptr;
    WindowActivation *m_activation = nullptr;
    MouseTextActions *m_textActions = nullptr;
};

} // namespace halvery
