#pragma once

// The app's one key filter for the windows' key monitors: every key press
// (and the shortcut check before it) of a main window is offered to the
// registered monitors, oldest first; the first that takes it ends the walk.
// A key taken is accepted at the shortcut check, so that no menu shortcut
// (Copy on Ctrl+C) fires first, and carried out at the press.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class QKeyEvent;
class QWidget;

namespace halvery {

class VimKeyMonitor;

class VimKeyEventRouter : public QObject
{
    Q_OBJECT
public:
    [[nodiscard]] static VimKeyEventRouter &shared();

    // Installs the application event filter once.
    void ensureInstalled();
    void add(VimKeyMonitor *monitor);
    void remove(VimKeyMonitor *monitor);
    bool consumes(const QKeyEvent &event, const QWidget *eventWindow, bool act);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    QList<QPointer<VimKeyMonitor>> m_monitors;
    bool m_installed = false;
};

// The window a key event was first delivered to, or none when `watched` is a
// later receiver of the same event (a parent it propagated to).
[[nodiscard]] QWidget *firstKeyReceiverWindow(QObject *watched);

} // namespace halvery
