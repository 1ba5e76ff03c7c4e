/*
 * Puts one painted element into a widget and turns Qt events into changes of that element's state.
 * Pointer and focus handlers store the hovered or focused button in the element and ask for a
 * repaint, while a click or a key ends in press(), which runs the button and lays out again. Two
 * timers run on the given clock: one repaints a ticking or animated view, the other repaints when
 * the earliest copy mark ends. Both callbacks hold a QPointer, so a late one finds null and
 * returns.
 */
#include "ui/tools/bash/BashElementHost.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace halvery {

BashElementHost::BashElementHost(std::unique_ptr<BashElement> element, QWidget *parent, Clock &clock)
    : QWidget(parent)
    , m_element(std::move(element))
    , m_clock(clock)
{
    // Without tracking, Qt sends move events only while a mouse button is held, and hover would
    // not work.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    relayout();
}

BashElementHost::~BashElementHost()
{
    m_tick.cancel();
    m_copiedEnd.cancel();
}

void BashElementHost::press(int index)
{
    const QList<BashElement::Button> buttons = m_element->buttons();
    // Read before activate(), because the action may change the button list. An index out of range
    // counts as no copy button.
    const bool copies = index >= 0 && index < buttons.size() && buttons[index].copies;
    const QPointer<BashElementHost> guard(this);
    m_element->activate(index);
    // The action may have deleted this widget, so no member may be touched before this check.
    if (!guard)
        return;
    if (copies)
        m_copies[index].copied(m_clock.nowMs());
    relayout();
}

void BashElementHost::syncCopied()
{
    const double now = m_clock.nowMs();
    QList<int> copied;
    std::optional<double> nextEnd;
    for (auto it = m_copies.cbegin(); it != m_copies.cend(); ++it) {
        // Several marks can be up at once. The timer waits for the earliest end, and the repaint
        // it asks for runs this again for the next one: ends at 1500 and 1900 with now at 1000
        // give a wait of 500 ms.
        if (const std::optional<double> end = it.value().endsAt(now)) {
            copied.append(it.key());
            nextEnd = nextEnd ? std::min(*nextEnd, *end) : *end;
        }
    }
    m_element->copiedButtons = copied;
    m_copiedEnd.cancel();
    if (!nextEnd)
        return;
    const QPointer<BashElementHost> guard(this);
    m_copiedEnd = m_clock.schedule(std::max<qint64>(qint64(std::ceil(*nextEnd - now)), 1), [guard] {
        if (guard)
            guard->update();
    });
}

void BashElementHost::relayout()
{
    syncCopied();
    m_element->layOut(std::max(1, width()), BashViewStyle::current());
    updateFocusPolicy();
    updateGeometry();
    update();
    scheduleTick();
}

int BashElementHost::heightForWidth(int width) const
{
    // This lays out the one shared element, so a mere size query can leave it at another width;
    // paintEvent() compares the widths and lays out again if they differ.
    return int(std::ceil(m_element->layOut(std::max(1, width), BashViewStyle::current())));
}

QSize BashElementHost::sizeHint() const
{
    const int w = std::max(width(), 320);
    return QSize(w, heightForWidth(w));
}

void BashElementHost::paintEvent(QPaintEvent *)
{
    if (m_element->width() != width())
        m_element->layOut(width(), BashViewStyle::current());
    syncCopied();
    QPainter painter(this);
    m_element->paint(painter, QPointF(0, 0), m_clock.nowMs());
}

void BashElementHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_element->layOut(std::max(1, width()), BashViewStyle::current());
}

void BashElementHost::mouseMoveEvent(QMouseEvent *event)
{
    const int over = m_element->buttonAt(event->position());
    // Entering the view is a change even with no button under the pointer, since a view may draw
    // parts only while hovered, as the output block does with its copy button.
    const bool changed = over != m_element->hoveredButton || !m_element->isHovered;
    m_element->hoveredButton = over;
    m_element->isHovered = true;
    setCursor(over >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (over >= 0)
        setToolTip(m_element->buttons().at(over).help);
    if (changed)
        update();
}

void BashElementHost::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_element->hoveredButton = -1;
    m_element->isHovered = false;
    update();
}

void BashElementHost::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? m_element->buttonAt(event->position()) : -1;
    if (m_pressed < 0)
        QWidget::mousePressEvent(event);
}

void BashElementHost::mouseReleaseEvent(QMouseEvent *event)
{
    // A click counts when press and release hit the same button; dragging off it cancels. The
    // stored index is cleared either way.
    const int pressed = std::exchange(m_pressed, -1);
    if (pressed < 0 || m_element->buttonAt(event->position()) != pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    press(pressed);
}

void BashElementHost::keyPressEvent(QKeyEvent *event)
{
    const int focused = m_element->focusedButton;
    if (focused >= 0
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        press(focused);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool BashElementHost::focusNextPrevChild(bool next)
{
    const int count = int(m_element->buttons().size());
    // Tab walks through the buttons before it leaves the widget. With two buttons, Tab goes from 0
    // to 1; the next gives 2, which is out of range, so the index is reset and Qt moves the focus
    // on.
    const int at = m_element->focusedButton + (next ? 1 : -1);
    if (at >= 0 && at < count && hasFocus()) {
        m_element->focusedButton = at;
        update();
        return true;
    }
    m_element->focusedButton = -1;
    update();
    return QWidget::focusNextPrevChild(next);
}

void BashElementHost::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    const int count = int(m_element->buttons().size());
    if (count > 0 && m_element->focusedButton < 0)
        m_element->focusedButton = event->reason() == Qt::BacktabFocusReason ? count - 1 : 0;
    update();
}

void BashElementHost::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_element->focusedButton = -1;
    update();
}

void BashElementHost::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::FontChange)
        relayout();
}

void BashElementHost::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    scheduleTick();
}

void BashElementHost::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_tick.cancel();
}

void BashElementHost::updateFocusPolicy()
{
    setFocusPolicy(m_element->buttons().isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
}

void BashElementHost::scheduleTick()
{
    m_tick.cancel();
    if (!isVisible() || !(m_element->ticks() || m_element->animates()))
        return;
    // A clock view repaints just after the next whole second: at 12345.6 ms the remainder is cut
    // to 345 and the delay is 655 ms.
    const qint64 delay = m_element->animates() ? 50 : 1000 - qint64(std::fmod(m_clock.nowMs(), 1000.0));
    const QPointer<BashElementHost> guard(this);
    m_tick = m_clock.schedule(std::max<qint64>(delay, 1), [guard] {
        if (!guard)
            return;
        ++guard->m_ticks;
        guard->update();
        // Each repaint arms the next one, so the chain ends by itself once the view stops ticking
        // or is hidden.
        guard->scheduleTick();
    });
}

} // namespace halvery
