/*
 * Opens, tracks and raises the main windows, and watches the application's events for window
 * changes and navigation input. Each open window holds a slot number, under which its place is
 * restored and kept. The window list and the slot list run in parallel, and entries of deleted
 * windows stay until the next window is opened. The registry and the controller reach this class
 * through functions set in the constructor and cleared in the destructor.
 */
#include "app/AppWindows.h"

#include "app/MainWindow.h"
#include "app/MainWindowPlaces.h"
#include "platform/WindowActivation.h"
#include "store/app/AppController.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "ui/keys/ButtonKeys.h"
#include "ui/keys/EscapePairMonitor.h"
#include "ui/keys/VimKeyEventRouter.h"
#include "ui/kit/FocusRingOverlay.h"
#include "ui/pointer/DialogKeys.h"
#include "ui/pointer/MouseTextActions.h"
#include "ui/pointer/PointerPressMonitor.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QNativeGestureEvent>
#include <QtWidgets/QApplication>

namespace halvery {

AppWindows::AppWindows(AppController &controller, SplitFractionStore &splits, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_splits(splits)
{
    // The windows' key monitors: double Escape, and the Vim and navigation keys.
    EscapePairMonitor::shared().install();
    VimKeyEventRouter::shared().ensureInstalled();
    // The functions below may be called by objects with a longer life, so they check a guarded
    // pointer instead of capturing this.
    QPointer<AppWindows> self(this);
    controller.windows().openWindowAction = [self](const std::optional<SessionKey> &key) {
        if (self)
            self->openWindow(key);
    };
    controller.openMainWindowIfClosed = [self] {
        if (self)
            self->openMainWindowIfClosed(false);
    };
    // Installed on the application, this filter sees the events of every object in the main
    // thread, so eventFilter has to pass on quickly whatever does not concern it.
    qApp->installEventFilter(this);
    // Copy on select and paste on middle click, app-wide.
    m_textActions = new MouseTextActions(this);
    // Confirmations with a destructive button: Cancel first, Tab moves.
    new DialogKeys(this);
    // Return and Enter press the focused button, as Space does.
    new ButtonKeys(this);
}

AppWindows::~AppWindows()
{
    // The filter and the hooks go first, so events sent while the windows are deleted no longer
    // reach this half-destroyed object. Windows already gone are null here, and deleting null does
    // nothing.
    qApp->removeEventFilter(this);
    m_controller.windows().openWindowAction = nullptr;
    m_controller.openMainWindowIfClosed = nullptr;
    for (const QPointer<MainWindow> &window : std::as_const(m_windows))
        delete window.data();
}

MainWindow *AppWindows::openWindow(const std::optional<SessionKey> &key, bool activate)
{
    auto *window = new MainWindow(m_controller, m_splits, key);
    window->setActivation(m_activation);
    // A press in the window turns its keyboard focus rings off.
    new PointerPressMonitor(*window, window->shell());
    // The focused widget's ring, for widgets that draw none of their own.
    QPointer<ShellState> shell(&window->shell());
    new FocusRingOverlay(*window,
        { [shell] { return shell && shell->focusRingsFromKeyboard(); },
            [shell] {
                if (shell)
                    shell->setFocusRingsFromKeyboard(true);
            } });
    // Walks backwards so that a removal does not shift entries still to be checked. Both lists
    // lose the same index, which keeps window and slot paired.
    for (qsizetype i = m_windows.size() - 1; i >= 0; --i) {
        if (m_windows[i].isNull()) {
            m_windows.removeAt(i);
            m_slots.removeAt(i);
        }
    }
    // The first slot no open window holds.
    int slot = 0;
    // With windows in slots 0, 1 and 2, closing the second leaves 0 and 2, so the next window
    // takes 1 and the list reads 0, 2, 1. The order of slots is thus not the order of opening.
    while (m_slots.contains(slot))
        ++slot;
    m_windows.append(window);
    m_slots.append(slot);
    // The place is restored before show, so the window does not jump on screen. It is already in
    // the lists, so events raised by this find its slot.
    if (m_places)
        m_places->restore(*window, slot);
    // Applies to this one show only; it is cleared right after, so that later shows activate as
    // usual.
    window->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (activate) {
        window->raise();
        window->activateWindow();
    }
    return window;
}

void AppWindows::setActivation(WindowActivation *activation)
{
    m_activation = activation;
    for (MainWindow *window : windows())
        window->setActivation(activation);
}

void AppWindows::bringForward(ShellState *shell, const StartupToken &startup)
{
    // The current window; before any window was ever active (the app
    // started on another desktop), the last one opened.
    MainWindow *shown = nullptr;
    // Given a shell, only its own window matches. Without one, each visible window replaces the
    // previous match, so the last in the list wins.
    for (MainWindow *window : windows()) {
        if (shell ? &window->shell() == shell : window->isVisible())
            shown = window;
    }
    if (shown)
        shown->bringToFront(startup);
    else if (shell && shell->bringToFront)
        shell->bringToFront();
    // Runs even when no window was found, so the launch request is still completed.
    if (m_activation)
        m_activation->completeStartup(startup);
}

void AppWindows::openMainWindowIfClosed(bool activate)
{
    // A window that was closed but not deleted does not count, while a minimised one does, as Qt
    // still calls it visible.
    for (MainWindow *window : windows()) {
        if (window->isVisible())
            return;
    }
    openWindow(std::nullopt, activate);
}

QList<MainWindow *> AppWindows::windows() const
{
    // Leaves out deleted windows, so an index into this list need not match one in m_slots; slotOf
    // walks the raw list for that reason.
    QList<MainWindow *> out;
    for (const QPointer<MainWindow> &window : m_windows) {
        if (window)
            out.append(window.data());
    }
    return out;
}

int AppWindows::slotOf(const MainWindow *window) const
{
    for (qsizetype i = 0; i < m_windows.size(); ++i) {
        if (m_windows[i] == window)
            return m_slots[i];
    }
    return -1;
}

void AppWindows::keepPlace(MainWindow *window)
{
    // Needs m_places to be set, which eventFilter checks before calling. A window without a slot
    // gives -1 and is skipped.
    if (const int slot = slotOf(window); slot >= 0)
        m_places->keep(*window, slot);
}

bool AppWindows::eventFilter(QObject *watched, QEvent *event)
{
    // Makes the casts to QWidget below valid, since the filter also sees objects that are not
    // widgets.
    if (!watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
    case QEvent::Close:
        if (m_places && static_cast<QWidget *>(watched)->isWindow())
            if (auto *window = qobject_cast<MainWindow *>(watched))
                keepPlace(window);
        // Place changes are only observed; returning false lets the window handle the event
        // itself.
        return false;
    default:
        break;
    }
    std::optional<NavigationDirection> direction;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::BackButton)
            direction = NavigationDirection::back;
        else if (press->button() == Qt::ForwardButton)
            direction = NavigationDirection::forward;
    } else if (event->type() == QEvent::NativeGesture) {
        direction = swipeDirection(*static_cast<QNativeGestureEvent *>(event));
    }
    if (!direction)
        return false;
    // A press inside a separate dialog has that dialog as its top-level window, so the cast gives
    // null and the controller gets no window. Its return value decides whether the event stops
    // here.
    auto *window = qobject_cast<MainWindow *>(static_cast<QWidget *>(watched)->window());
    return m_controller.handleNavigationButton(*direction, window);
}

std::optional<NavigationDirection> AppWindows::swipeDirection(const QNativeGestureEvent &event)
{
    if (event.gestureType() != Qt::SwipeNativeGesture)
        return std::nullopt;
    // Only the sign of the horizontal part counts: a delta of (1, 0) means back, (-1, 0) forward,
    // and (0, 1), a vertical swipe, gives no direction.
    const double dx = event.delta().x();
    if (dx > 0)
        return NavigationDirection::back;
    if (dx < 0)
        return NavigationDirection::forward;
    return std::nullopt;
}

} // namespace halvery
