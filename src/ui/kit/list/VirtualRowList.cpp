/*
 * Keeps one fractional scroll offset as the truth and brings the scroll bar, the painting and the
 * subclass hooks into line with it. Wheel events and scroll bar moves end in setOffset(), which
 * clamps, stores the offset, then repaints, syncs the bar, asks for a geometry report and runs a
 * layout pass. Between beginMutation() and endMutation() reports are only marked as pending.
 * Slider, gesture and phaseless wheel share one scrolling flag, whose changes reach
 * userScrollingChanged().
 */
#include "ui/kit/list/VirtualRowList.h"

#include "ui/kit/QuietScrollBar.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollBar>

#include <cmath>
#include <utility>

namespace halvery {

VirtualRowList::VirtualRowList(Clock &clock, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_clock(clock)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::sliderPressed, this, [this] {
        m_sliderDown = true;
        setUserScrolling(true);
    });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        m_sliderDown = false;
        setUserScrolling(false);
    });
    QuietScrollBar::quiet(this);
}

VirtualRowList::~VirtualRowList() = default;

double VirtualRowList::containerHeight() const
{
    return std::max(0.0, double(viewport()->height()) - m_topInset - m_bottomInset);
}

double VirtualRowList::containerWidth() const
{
    return double(viewport()->width());
}

double VirtualRowList::maxOffset() const
{
    return std::max(0.0, contentHeight() - containerHeight());
}

void VirtualRowList::setOffset(double offset)
{
    // std::clamp lets NaN through, and NaN equals nothing, so it would be stored as the offset.
    if (std::isnan(offset))
        offset = 0;
    offset = std::clamp(offset, 0.0, maxOffset());
    if (offset == m_offset)
        return;
    // The new offset is stored first, so the hooks below already read it; the old one goes to
    // offsetMoved().
    const double from = std::exchange(m_offset, offset);
    // The pixels move before anything over them asks for a repaint.
    offsetMoved(from);
    syncScrollBar();
    requestGeometryReport();
    layoutPass();
}

void VirtualRowList::offsetMoved(double)
{
    viewport()->update();
}

std::pair<int, int> VirtualRowList::visibleRange(double overscan) const
{
    if (m_heights.count() == 0)
        return { -1, -1 };
    const double top = std::max(0.0, m_offset - overscan);
    const double bottom = m_offset + containerHeight() + overscan;
    const int first = m_heights.rowAt(top);
    // A row that starts exactly at the bottom edge is left out: with rows of 20 and a container of
    // 100 at offset 0, 99.999 gives row 4, where 100 would give row 5. The max covers a container
    // of no height.
    int last = m_heights.rowAt(std::max(top, bottom - 0.001));
    return { first, std::max(first, last) };
}

int VirtualRowList::rowAtViewport(QPointF point) const
{
    const double y = point.y() - m_topInset + m_offset;
    // rowAt() answers with the first or last row for a y outside the content, so such points are
    // turned away here.
    if (m_heights.count() == 0 || y < 0 || y >= m_heights.total())
        return -1;
    return m_heights.rowAt(y);
}

void VirtualRowList::resetHeights(QList<double> heights)
{
    m_heights.reset(std::move(heights));
}

void VirtualRowList::setInsets(double top, double bottom)
{
    m_topInset = top;
    m_bottomInset = bottom;
    syncScrollBar();
    viewport()->update();
}

void VirtualRowList::endMutation(bool dropsReport)
{
    // Only the outermost end of nested changes does the work below.
    if (--m_mutationDepth > 0)
        return;
    m_mutationDepth = 0;
    // The content may have shrunk under the offset: the rows move down with it.
    if (m_offset > maxOffset()) {
        // For example, content shrinking from 1000 to 600 in a container of 200 pulls an offset of
        // 700 back to 400.
        const double from = std::exchange(m_offset, maxOffset());
        offsetMoved(from);
        m_geometryReportPending = true;
    }
    syncScrollBar();
    // The pending mark is cleared even when the report is dropped, so it can't leak into the next
    // change. The depth is 0 by now, so a request reports at once.
    if (std::exchange(m_geometryReportPending, false) && !dropsReport)
        requestGeometryReport();
}

void VirtualRowList::requestGeometryReport()
{
    if (m_mutationDepth > 0) {
        m_geometryReportPending = true;
        return;
    }
    geometryReported();
}

void VirtualRowList::scheduleFlush()
{
    if (m_isFlushScheduled)
        return;
    m_isFlushScheduled = true;
    QPointer<VirtualRowList> guard(this);
    QMetaObject::invokeMethod(
        this,
        [guard] {
            // The flag is checked again when the call arrives: if it was cleared in the meantime,
            // the queued call does nothing.
            if (guard && guard->m_isFlushScheduled)
                guard->flushMeasured();
        },
        Qt::QueuedConnection);
}

void VirtualRowList::syncScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    // Setting the range or value can call scrollContentsBy() at once, which without this flag
    // would write the bar's whole number back over the offset, turning 10.4 into 10.
    m_syncingBar = true;
    bar->setPageStep(std::max(1, int(containerHeight())));
    // Rounded up so that a fractional end can be reached: for a maximum of 100.4 the bar goes to
    // 101, and setOffset() clamps that to 100.4.
    bar->setRange(0, int(std::ceil(maxOffset())));
    bar->setValue(int(std::round(m_offset)));
    m_syncingBar = false;
}

void VirtualRowList::scrollContentsBy(int, int)
{
    if (m_syncingBar)
        return;
    setOffset(verticalScrollBar()->value());
}

void VirtualRowList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    syncScrollBar();
    layoutPass();
    requestGeometryReport();
}

void VirtualRowList::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const auto [first, last] = visibleRange(0);
    if (first < 0)
        return;
    const double width = containerWidth();
    for (int row = first; row <= last; ++row) {
        const double y = m_topInset + rowTop(row) - m_offset;
        painter.save();
        painter.translate(0, y);
        // Set after the translation, so the clip is in the row's coordinates; restore() undoes
        // both before the next row.
        painter.setClipRect(QRectF(0, 0, width, rowHeight(row)));
        paintRow(painter, row, QRectF(0, 0, width, rowHeight(row)));
        painter.restore();
    }
}

void VirtualRowList::wheelEvent(QWheelEvent *event)
{
    switch (event->phase()) {
    case Qt::NoScrollPhase:
        markWheelScroll();
        break;
    case Qt::ScrollBegin:
        m_inGesture = true;
        setUserScrolling(true);
        break;
    case Qt::ScrollEnd:
        m_inGesture = false;
        // A slider still held down keeps the scrolling state on; its release ends it.
        if (!m_sliderDown)
            setUserScrolling(false);
        break;
    default:
        break;
    }
    // Pixel deltas win when the device sends them; otherwise an angle delta of 120 moves 48. A
    // positive delta lowers the offset.
    const double dy = event->pixelDelta().isNull() ? event->angleDelta().y() / 120.0 * 3 * 16 : event->pixelDelta().y();
    event->accept();
    setOffset(m_offset - dy);
}

void VirtualRowList::markWheelScroll()
{
    setUserScrolling(true);
    // Each event restarts the wait: with events at 0 and 150 ms, scrolling ends at 350 ms.
    m_wheelEnd.cancel();
    QPointer<VirtualRowList> guard(this);
    m_wheelEnd = m_clock.schedule(kWheelEndMs, [guard] {
        if (guard && !guard->m_sliderDown && !guard->m_inGesture)
            guard->setUserScrolling(false);
    });
}

void VirtualRowList::setUserScrolling(bool scrolling)
{
    if (m_isUserScrolling == scrolling)
        return;
    m_isUserScrolling = scrolling;
    userScrollingChanged(scrolling);
}

} // namespace halvery
