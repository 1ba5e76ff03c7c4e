/*
 * Filters key events for the whole application and walks the registered monitors twice per key:
 * with act false at ShortcutOverride, then with act true at KeyPress. The list holds guarded
 * pointers, and entries of deleted monitors are dropped as it is used.
 */
#include "ui/keys/VimKeyEventRouter.h"

#include "ui/keys/VimKeyMonitor.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace halvery {

QWidget *firstKeyReceiverWindow(QObject *watched)
{
    // The application filter sees the same key again for each parent it propagates to. With the
    // focus in an edit inside a panel, the edit yields the window, and the panel and the window
    // then yield nullptr.
    if (!watched || !watched->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(watched);
    QWidget *window = widget->window();
    const QWidget *focus = QApplication::focusWidget();
    // A key goes to the focus widget, then to its parents while unaccepted.
    if (focus && focus->window() == window)
        return widget == focus ? window : nullptr;
    return widget == window ? window : nullptr;
}

VimKeyEventRouter &VimKeyEventRouter::shared()
{
    static auto *router = new VimKeyEventRouter;
    return *router;
}

void VimKeyEventRouter::ensureInstalled()
{
    if (m_installed || !qApp)
        return;
    qApp->installEventFilter(this);
    m_installed = true;
}

void VimKeyEventRouter::add(VimKeyMonitor *monitor)
{
    ensureInstalled();
    // Removing the monitor first prevents duplicates; one added again moves to the end.
    m_monitors.removeIf([monitor](const QPointer<VimKeyMonitor> &m) { return !m || m == monitor; });
    m_monitors.append(monitor);
}

void VimKeyEventRouter::remove(VimKeyMonitor *monitor)
{
    m_monitors.removeIf([monitor](const QPointer<VimKeyMonitor> &m) { return !m || m == monitor; });
}

bool VimKeyEventRouter::consumes(const QKeyEvent &event, const QWidget *eventWindow, bool act)
{
    m_monitors.removeIf([](const QPointer<VimKeyMonitor> &m) { return !m; });
    // Walks a copy, because a monitor's action may add or remove monitors during the loop.
    const QList<QPointer<VimKeyMonitor>> monitors = m_monitors;
    for (const QPointer<VimKeyMonitor> &monitor : monitors) {
        if (monitor && monitor->consumes(event, eventWindow, act))
            return true;
    }
    return false;
}

bool VimKeyEventRouter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    QWidget *window = firstKeyReceiverWindow(watched);
    if (!window)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (type == QEvent::ShortcutOverride) {
        if (!consumes(*key, window, false))
            return false;
        key->accept();
        return true;
    }
    return consumes(*key, window, true);
}

} // namespace halvery
