/*
 * Filters the whole application's events and passes left or right presses and wheel turns inside
 * one pane to the window's find state as that pane being in use. A filter on the pane alone would
 * miss events delivered to its child widgets.
 */
#include "ui/find/FindPaneProbe.h"

#include "store/shell/ShellState.h"
#include "store/shell/window/FindBarState.h"
#include "ui/kit/SheetPresentation.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace halvery {

FindPaneProbe::FindPaneProbe(QWidget *pane, FindPane kind, ShellState &shell)
    : QObject(pane)
    , m_pane(pane)
    , m_kind(kind)
    , m_shell(&shell)
{
    setObjectName(QStringLiteral("findPaneProbe"));
    qApp->installEventFilter(this);
}

FindPaneProbe::~FindPaneProbe()
{
    qApp->removeEventFilter(this);
}

bool FindPaneProbe::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::Wheel)
        record(watched, event);
    return false;
}

void FindPaneProbe::record(QObject *receiver, const QEvent *event)
{
    // Application filters also see events sent to objects that are not widgets, such as native
    // windows; the cast below relies on this check.
    if (!m_shell || !receiver->isWidgetType())
        return;
    if (event->type() == QEvent::MouseButtonPress) {
        const Qt::MouseButton button = static_cast<const QMouseEvent *>(event)->button();
        if (button != Qt::LeftButton && button != Qt::RightButton)
            return;
    }
    auto *widget = static_cast<QWidget *>(receiver);
    // isAncestorOf is false for the pane itself, hence the separate comparison.
    if (widget != m_pane && !m_pane->isAncestorOf(widget))
        return;
    // While a sheet is up over the window, its clicks leave the pane in use alone.
    if (SheetPresentation::hasSheet(m_pane->window()))
        return;
    m_shell->find().usePane(m_kind);
}

} // namespace halvery
