/*
 * Turns mouse events on a row, and on the selectable labels inside it, into one action. The same
 * event filter sits on the row and on its labels: a plain press and its release on the row are
 * consumed and run the action directly, while label events are only observed and the action is
 * queued. setEnabled switches the cursor, the Markdown text and the label watching together.
 */
#include "ui/pointer/PlainTap.h"

#include "ui/markdown/MarkdownTextView.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

namespace halvery {

// The tap is a child of its row, so it is destroyed with it, and onPlainTap can find it there
// again.
PlainTap::PlainTap(QWidget *row)
    : QObject(row)
    , m_row(row)
{
    setObjectName(QStringLiteral("plainTap"));
    row->installEventFilter(this);
}

namespace {

// A label whose text the mouse selects and that holds no links of its own.
bool selectsText(const QLabel *label)
{
    const Qt::TextInteractionFlags flags = label->textInteractionFlags();
    return flags.testFlag(Qt::TextSelectableByMouse) && !flags.testFlag(Qt::LinksAccessibleByMouse);
}

} // namespace

void PlainTap::watchLabels()
{
    if (!m_row)
        return;
    const QList<QLabel *> labels = m_row->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        // Installing again only moves the filter to the front.
        label->installEventFilter(this);
    }
}

PlainTap *onPlainTap(QWidget *row, bool isEnabled, std::function<void()> perform)
{
    // Only direct children are searched, since a row nested inside this one may have a tap of its
    // own.
    auto *tap = row->findChild<PlainTap *>(QString(), Qt::FindDirectChildrenOnly);
    if (!tap)
        tap = new PlainTap(row);
    tap->setAction(std::move(perform));
    tap->setEnabled(isEnabled);
    return tap;
}

void PlainTap::setEnabled(bool isEnabled)
{
    // Cleared before the early return, so a press on the row from before this call runs nothing on
    // release, even when the flag stays the same.
    m_pressed = false;
    if (!m_row || m_enabled == isEnabled)
        return;
    m_enabled = isEnabled;
    if (isEnabled)
        m_row->setCursor(Qt::PointingHandCursor);
    else
        m_row->unsetCursor();
    rowTextTakesNoMouse(m_row, isEnabled);
    // Disabling leaves the filters on the labels; eventFilter returns at once while the tap is
    // disabled.
    if (isEnabled)
        watchLabels();
}

bool PlainTap::labelEvent(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    auto *label = qobject_cast<QLabel *>(watched);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // A label keeps the filter after it is moved out of the row, so its place is checked at each
    // event.
    if (!label || !m_row || !m_row->isAncestorOf(label) || !selectsText(label) || mouse->button() != Qt::LeftButton)
        return false;
    if (type == QEvent::MouseButtonPress) {
        // A press with a modifier held leaves no start point, so its release does nothing.
        m_labelPress.reset();
        if (mouse->modifiers() == Qt::NoModifier)
            m_labelPress = mouse->globalPosition();
        return false;
    }
    const std::optional<QPointF> pressedAt = std::exchange(m_labelPress, std::nullopt);
    if (!pressedAt)
        return false;
    // A drag selects text and is no tap.
    const QPointF moved = mouse->globalPosition() - *pressedAt;
    // The distance is horizontal plus vertical: with a drag distance of 10, a move of 4 and 5 (9)
    // is still a tap, and one of 6 and 5 (11) is not.
    if (moved.manhattanLength() >= QApplication::startDragDistance()
        || !label->rect().contains(mouse->position().toPoint()))
        return false;
    // The label ends its own press first; the action (a menu that runs its
    // own loop, say) comes after, on the next turn.
    QTimer::singleShot(0, this, [this] {
        if (m_enabled && m_perform) {
            const std::function<void()> perform = m_perform;
            perform();
        }
    });
    return false;
}

bool PlainTap::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_enabled)
        return false;
    if (watched != m_row)
        return labelEvent(watched, event);
    const QEvent::Type type = event->type();
    // ChildAdded can come while the child is still being constructed and not yet recognisable as a
    // QLabel, and it is not sent for deeper descendants. Looking again on Show finds those.
    if (type == QEvent::ChildAdded || type == QEvent::Show) {
        watchLabels();
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    // What reaches the row is what no inner control took.
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const bool inside = m_row->rect().contains(mouse->position().toPoint());
    if (type == QEvent::MouseButtonPress) {
        m_pressed = inside && mouse->modifiers() == Qt::NoModifier;
        return m_pressed;
    }
    if (!std::exchange(m_pressed, false))
        return false;
    if (inside && m_perform) {
        // The copy keeps the callable alive while it runs, as the action may replace m_perform or
        // destroy the row. No member is touched afterwards.
        const std::function<void()> perform = m_perform;
        perform();
    }
    // Since the press was swallowed, its release is too, even outside the row, so the row does not
    // see half a click.
    return true;
}

void rowTextTakesNoMouse(QWidget *row, bool noMouse)
{
    // Stored before the views are told to refresh, so the new value is already there for them to
    // read.
    row->setProperty(MarkdownTextView::kRowTakesNoMouse, noMouse);
    const QList<MarkdownTextView *> views = row->findChildren<MarkdownTextView *>();
    for (MarkdownTextView *view : views)
        view->refreshTakesMouse();
}

} // namespace halvery
