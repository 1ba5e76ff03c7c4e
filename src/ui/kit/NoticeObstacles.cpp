/*
 * Keeps floating notices off marked controls. One shared watcher filters the events of those
 * controls and, when one moves, resizes, shows or hides, posts a layout request to the registered
 * stacks in the same window. A host reads the controls' rectangles with in() and passes them to
 * place(), which works from its arguments alone. Both lists hold guarded pointers, so a destroyed
 * widget needs no call to unmark it.
 */
#include "ui/kit/NoticeObstacles.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace halvery::NoticeObstacles {

namespace {

class Watcher final : public QObject
{
public:
    static Watcher &shared()
    {
        static Watcher watcher;
        return watcher;
    }

    void add(QWidget *control)
    {
        if (m_controls.contains(control))
            return;
        // Pointers to destroyed widgets turn null but keep their slot; adding is the moment they
        // are cleared out.
        prune();
        m_controls.append(control);
        control->installEventFilter(this);
        placeStackOf(control);
    }

    void addStack(QWidget *stack)
    {
        prune();
        if (!m_stacks.contains(stack))
            m_stacks.append(stack);
    }

    QList<QRect> in(const QWidget *host) const
    {
        QList<QRect> out;
        for (const QPointer<QWidget> &control : m_controls) {
            // isAncestorOf() is false across windows, and mapTo() below needs a true ancestor.
            if (!control || !control->isVisible() || !host->isAncestorOf(control))
                continue;
            out.append(QRect(control->mapTo(host, QPoint()), control->size()));
        }
        return out;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            placeStackOf(static_cast<QWidget *>(watched));
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void placeStackOf(const QWidget *control) const
    {
        const QWidget *window = control->window();
        for (const QPointer<QWidget> &stack : m_stacks) {
            // Layout requests are compressed: a window resize that moves
            // several controls places the stack once.
            if (stack && stack->window() == window)
                QCoreApplication::postEvent(stack, new QEvent(QEvent::LayoutRequest));
        }
    }

    void prune()
    {
        m_controls.removeAll(QPointer<QWidget>());
        m_stacks.removeAll(QPointer<QWidget>());
    }

    QList<QPointer<QWidget>> m_controls;
    QList<QPointer<QWidget>> m_stacks;
};

} // namespace

void add(QWidget *control)
{
    Watcher::shared().add(control);
}

void watchFor(QWidget *stack)
{
    Watcher::shared().addStack(stack);
}

QList<QRect> in(const QWidget *host)
{
    return Watcher::shared().in(host);
}

QRect place(const QRect &area, const QSize &size, const QList<QRect> &obstacles, int margin)
{
    // QRect's bottom() and right() are the last pixel inside, hence the + 1. An 800 x 600 area at
    // the origin with margin 10 gives top 10 and lowest 590; a stack 300 wide gets left 490.
    const int top = area.top() + margin;
    const int lowest = area.bottom() + 1 - margin;
    int bottom = lowest;
    const int left = area.right() + 1 - margin - size.width();
    const auto at = [&] {
        const int height = std::min(size.height(), std::max(0, bottom - top));
        return QRect(left, bottom - height, size.width(), height);
    };
    // Each lift moves the bottom up, so this ends.
    for (bool lifted = true; lifted;) {
        // A lift can run into another obstacle, so the list is gone through again until a pass
        // changes nothing. With bottom 590, a stack 100 high spans 490 to 589; an obstacle
        // starting at 540 is widened to 530, so the stack ends up at 430 to 529.
        lifted = false;
        const QRect candidate = at();
        for (const QRect &obstacle : obstacles) {
            const QRect clear = obstacle.adjusted(0, -margin, 0, 0);
            if (candidate.height() > 0 && candidate.intersects(clear) && clear.top() < bottom) {
                bottom = std::max(top, clear.top());
                lifted = true;
            }
        }
    }
    // Where the room above the controls is too short for the whole stack,
    // the corner keeps it: a notice cut short would hide what it says.
    if (bottom != lowest && at().height() < size.height()) {
        bottom = lowest;
        return at();
    }
    return at();
}

} // namespace halvery::NoticeObstacles
