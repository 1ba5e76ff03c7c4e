/*
 * Replaces a scroll area's own bars with thin drawn thumbs tied to the hidden bars. apply() finds
 * the area, and quiet() marks it and creates a QuietScroller for each direction whose bar was not
 * already off. The hidden QScrollBar stays the source of range, page and value: its signals move
 * the thumb, and presses and drags on the thumb write back to it. thumbRect() is the shared
 * geometry for painting, hit testing and dragging.
 */
#include "ui/kit/QuietScrollBar.h"

#include "ui/kit/TallRoundedRect.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

namespace halvery {

QAbstractScrollArea *QuietScrollBar::firstScrollArea(QWidget *in, QWidget *skipping)
{
    if (!in)
        return nullptr;
    for (QObject *child : in->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget == skipping)
            continue;
        // The widget itself is tested before its children, so an outer area wins over one nested
        // in it.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
            return area;
        if (QAbstractScrollArea *found = firstScrollArea(widget, skipping))
            return found;
    }
    return nullptr;
}

QAbstractScrollArea *QuietScrollBar::findScrollArea(QWidget *from)
{
    if (!from)
        return nullptr;
    if (auto *self = qobject_cast<QAbstractScrollArea *>(from))
        return self;
    for (QWidget *w = from->parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            return area;
    }
    QWidget *parent = from->parentWidget();
    if (!parent)
        return nullptr;
    if (QAbstractScrollArea *found = firstScrollArea(parent, from))
        return found;
    if (QWidget *grand = parent->parentWidget())
        return firstScrollArea(grand, from);
    return nullptr;
}

bool QuietScrollBar::isQuiet(const QAbstractScrollArea *area)
{
    return area && area->property("halveryQuietScroll").toBool();
}

void QuietScrollBar::quiet(QAbstractScrollArea *area)
{
    if (!area || isQuiet(area))
        return;
    // The mark makes a later call return early, so a second set of thumbs is not stacked on the
    // first.
    area->setProperty("halveryQuietScroll", true);
    if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        new QuietScroller(area, Qt::Vertical);
    }
    if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        new QuietScroller(area, Qt::Horizontal);
    }
}

void QuietScrollBar::apply(QWidget *from)
{
    if (QAbstractScrollArea *area = findScrollArea(from)) {
        quiet(area);
        return;
    }
    QPointer<QWidget> guard(from);
    // With `from` as context the call is dropped if that widget dies first; an area still not
    // found arrives as null, which quiet() ignores.
    QTimer::singleShot(0, from, [guard] {
        if (guard)
            quiet(findScrollArea(guard));
    });
}

QuietScroller::QuietScroller(QAbstractScrollArea *area, Qt::Orientation orientation)
    : QWidget(area)
    , m_area(area)
    , m_watched(area)
    , m_watchedViewport(area->viewport())
    , m_orientation(orientation)
{
    setObjectName(orientation == Qt::Vertical ? QStringLiteral("quietScroller.vertical")
                                              : QStringLiteral("quietScroller.horizontal"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_Hover);
    QScrollBar *b = bar();
    connect(b, &QScrollBar::rangeChanged, this, &QuietScroller::reposition);
    connect(b, &QScrollBar::valueChanged, this, &QuietScroller::thumbMoved);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, qOverload<>(&QWidget::update));
    area->installEventFilter(this);
    // The area lays out its viewport only after its own resize has reached this filter;
    // the viewport's own resize and move carry the geometry the bar is placed on.
    area->viewport()->installEventFilter(this);
    reposition();
}

QScrollBar *QuietScroller::bar() const
{
    return m_orientation == Qt::Vertical ? m_area->verticalScrollBar() : m_area->horizontalScrollBar();
}

bool QuietScroller::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_watched && type == QEvent::LayoutRequest)
        reposition();
    else if (watched == m_watchedViewport && (type == QEvent::Resize || type == QEvent::Move))
        reposition();
    // Events are only observed here; returning false lets the area and viewport handle them as
    // usual.
    return false;
}

void QuietScroller::reposition()
{
    if (!m_area)
        return;
    // The viewport's geometry is in the area's coordinates, which setGeometry() uses too. A
    // viewport at x 0 and 200 wide has right() 199, so the vertical bar starts at 199 - 8 + 1 =
    // 192 and covers the last 8 columns.
    const QRect vp = m_area->viewport()->geometry();
    const QRect before = geometry();
    const bool wasVisible = isVisible();
    if (m_orientation == Qt::Vertical)
        setGeometry(vp.right() - kThickness + 1, vp.top(), kThickness, vp.height());
    else
        setGeometry(vp.left(), vp.bottom() - kThickness + 1, vp.width(), kThickness);
    setVisible(bar()->maximum() > bar()->minimum());
    raise();
    // A new range only resizes the thumb in place.
    if (geometry() == before && isVisible() == wasVisible)
        thumbMoved();
    else
        update();
}

void QuietScroller::thumbMoved()
{
    const QRect now = thumbRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    // m_paintedThumb changes only in paintEvent(), so several moves before one repaint still clear
    // the thumb that was last drawn.
    update(m_paintedThumb.united(now));
}

QRectF QuietScroller::thumbRect() const
{
    const QScrollBar *b = bar();
    const double range = b->maximum() - b->minimum();
    const double length = m_orientation == Qt::Vertical ? height() : width();
    if (range <= 0 || length <= 0)
        return {};
    const double page = std::max(1, b->pageStep());
    // With length 200, page 100 and range 300 the thumb is 200 * 100 / 400 = 50. At half the range
    // it starts at 0.5 * 150 = 75, and is drawn from 76, 48 long, after the inset of 1 at each
    // end. The minimum of 18 keeps it large enough to grab in long content.
    const double thumb = std::max(18.0, length * page / (range + page));
    const double pos = (b->value() - b->minimum()) / range * (length - thumb);
    if (m_orientation == Qt::Vertical)
        return QRectF(1.5, pos + 1, kThickness - 3, thumb - 2);
    return QRectF(pos + 1, 1.5, thumb - 2, kThickness - 3);
}

void QuietScroller::paintEvent(QPaintEvent *)
{
    const QRectF thumb = thumbRect();
    m_paintedThumb = thumb.toAlignedRect().adjusted(-1, -1, 1, 1);
    if (thumb.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = AppPalette::system(SystemColor::label, AppLook::current().isDark());
    // m_dragOffset is tested for presence, not value, so a grab at offset 0 also darkens the
    // thumb, and it stays dark when the pointer leaves during a drag.
    c.setAlphaF(m_hover || m_dragOffset ? 0.45f : 0.28f);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    paintTallRoundedRect(p, thumb, std::min(thumb.width(), thumb.height()) / 2);
}

void QuietScroller::mousePressEvent(QMouseEvent *event)
{
    const QRectF thumb = thumbRect();
    const QPointF pos = event->position();
    if (thumb.contains(pos)) {
        m_dragOffset = m_orientation == Qt::Vertical ? pos.y() - thumb.top() : pos.x() - thumb.left();
        // The hidden bar reports the drag as its own, so areas that watch
        // sliderPressed/sliderReleased see the user holding the thumb.
        if (QScrollBar *b = bar())
            b->setSliderDown(true);
        return;
    }
    QScrollBar *b = bar();
    // A press before the thumb pages back, one elsewhere off it pages forward; QScrollBar limits
    // the value to its range.
    const bool before = m_orientation == Qt::Vertical ? pos.y() < thumb.top() : pos.x() < thumb.left();
    b->setValue(b->value() + (before ? -b->pageStep() : b->pageStep()));
}

void QuietScroller::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragOffset)
        return;
    QScrollBar *b = bar();
    const QRectF thumb = thumbRect();
    const double length = m_orientation == Qt::Vertical ? height() : width();
    // The + 2 restores the inset thumbRect() took off, so travel matches the distance used there.
    // With length 200, thumb 50 and range 300, travel is 150 and moving 15 pixels changes the
    // value by 30.
    const double thumbLength = (m_orientation == Qt::Vertical ? thumb.height() : thumb.width()) + 2;
    const double travel = std::max(1.0, length - thumbLength);
    const double at = (m_orientation == Qt::Vertical ? event->position().y() : event->position().x()) - *m_dragOffset;
    b->setValue(b->minimum() + int(std::lround(at / travel * (b->maximum() - b->minimum()))));
}

void QuietScroller::mouseReleaseEvent(QMouseEvent *)
{
    // Only a press on the thumb sets the slider down, so only then is it lifted, and the pressed
    // and released signals stay paired.
    if (m_dragOffset) {
        if (QScrollBar *b = bar())
            b->setSliderDown(false);
    }
    m_dragOffset.reset();
    update();
}

void QuietScroller::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void QuietScroller::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

} // namespace halvery
