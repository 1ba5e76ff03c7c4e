/*
 * Listens to the whole application's events, narrows them to button presses on widgets of one
 * window, and reports those to the shell state.
 */
#include "ui/pointer/PointerPressMonitor.h"

#include "store/shell/ShellState.h"

#include <QtCore/QEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace halvery {

PointerPressMonitor::PointerPressMonitor(QWidget &window, ShellState &shell)
    : QObject(&window)
    , m_window(&window)
    , m_shell(&shell)
{
    setObjectName(QStringLiteral("pointerPressMonitor"));
    if (qApp)
        qApp->installEventFilter(this);
}

PointerPressMonitor::~PointerPressMonitor()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool PointerPressMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // Both members are QPointers and turn null when their object is destroyed, so a late press
    // during teardown ends here.
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType() || !m_window || !m_shell)
        return false;
    if (static_cast<QWidget *>(watched)->window() != m_window)
        return false;
    // The setter tells observers only when the value changes.
    m_shell->setFocusRingsFromKeyboard(false);
    return false;
}

} // namespace halvery
