#include "ui/pointer/PlainTap.h"

#include "ui/markdown/MarkdownTextView.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>

namespace halvery {

PlainTap::PlainTap(QWidget *row)
    : QObject(row)
    , m_row(row)
{
    setObjectName(QStringLiteral("plainTap"));
    row->installEventFilter(this);
}

PlainTap *onPlainTap(QWidget *row, bool isEnabled, std::function<void()> perform)
{
    auto *tap = row->findChild<PlainTap *>(QString(), Qt::FindDirectChildrenOnly);
    if (!tap)
        tap = new PlainTap(row);
    tap->setAction(std::move(perform));
    tap->setEnabled(isEnabled);
    return tap;
}

void PlainTap::setEnabled(bool isEnabled)
{
    m_pressed = false;
    if (!m_row || m_enabled == isEnabled)
        return;
    m_enabled = isEnabled;
    if (isEnabled)
        m_row->setCursor(Qt::PointingHandCursor);
    else
        m_row->unsetCursor();
    rowTextTakesNoMouse(m_row, isEnabled);
}

bool PlainTap::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_row || !m_enabled)
        return false;
    const QEvent::Type type = event->type();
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
        const std::function<void()> perform = m_perform;
        perform();
    }
    return true;
}

void rowTextTakesNoMouse(QWidget *row, bool noMouse)
{
    row->setProperty(MarkdownTextView::kRowTakesNoMouse, noMouse);
    const QList<MarkdownTextView *> views = row->findChildren<MarkdownTextView *>();
    for (MarkdownTextView *view : views)
        view->refreshTakesMouse();
}

} // namespace halvery
