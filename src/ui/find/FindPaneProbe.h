#pragma once

// Tells a window's find which pane the user works in: watches the application's left and
// right clicks and wheel turns, and when one lands inside its pane (in the pane's own
// window, with no sheet up over it) marks that pane as the one in use. It never takes
// or changes an event.

#include "store/shell/ShellTypes.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

namespace halvery {

class ShellState;

class FindPaneProbe : public QObject
{
    Q_OBJECT
public:
    // Lives as long as the pane (it is the pane's child).
    FindPaneProbe(QWidget *pane, FindPane kind, ShellState &shell);
    ~FindPaneProbe() override;

    // Whether an event at this widget counts for the pane, and then records it.
    void record(QObject *receiver, const QEvent *event);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_pane;
    FindPane m_kind;
    QPointer<ShellState> m_shell;
};

} // namespace halvery
