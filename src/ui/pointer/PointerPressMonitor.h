#pragma once

// Watches the presses of one window (any button, never consuming them): the
// first press after focus moved by keyboard turns the window's focus rings
// off. Presses in other windows leave this window's rings alone.

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

namespace halvery {

class ShellState;

class PointerPressMonitor final : public QObject
{
    Q_OBJECT
public:
    // Lives as a child of `window` and filters the application's events.
    PointerPressMonitor(QWidget &window, ShellState &shell);
    ~PointerPressMonitor() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    QPointer<ShellState> m_shell;
};

} // namespace halvery
