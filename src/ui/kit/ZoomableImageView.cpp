/*
 * Draws one image scaled by a magnification and placed by the scroll bars. Wheel, pinch, smart
 * zoom and double click all end in setMagnification(), which updates the scroll ranges and then
 * scrolls so that the point under the pointer stays put. imageRect() derives the drawing position
 * from the size, the magnification and the scroll values, so a change to one of these needs a
 * viewport repaint and no stored position.
 */
#include "ui/kit/ZoomableImageView.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollBar>

#include <cmath>

namespace halvery {

ZoomableImageView::ZoomableImageView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("media-sheet-image"));
    setAccessibleName(QStringLiteral("media-sheet-image"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
}

bool ZoomableImageView::isZoomed() const
{
    // The tolerance absorbs rounding left by repeated zoom steps: 1.005 still counts as unzoomed.
    return std::abs(m_magnification - 1.0) > 0.01;
}

void ZoomableImageView::setImage(const QImage &image, const QSizeF &size)
{
    m_image = image;
    // An image with the same frame size keeps zoom and scroll position, so the picture can be
    // swapped while the user is zoomed in.
    if (size != m_size) {
        m_size = size;
        m_magnification = 1.0;
        updateScrollBars();
        refreshScrollers();
    }
    viewport()->update();
}

QRectF ZoomableImageView::imageRect() const
{
    const QSizeF scaled = m_size * m_magnification;
    const QSizeF view = viewport()->size();
    // Smaller than the view: centred on whole points; larger: follows the scroll position.
    const double x = scaled.width() < view.width() ? std::floor((view.width() - scaled.width()) / 2)
                                                   : -horizontalScrollBar()->value();
    // Each axis is decided separately. A scaled height of 301 in a view of 400 gives floor(49.5) =
    // 49, while a taller image starts at minus the scroll value.
    const double y = scaled.height() < view.height() ? std::floor((view.height() - scaled.height()) / 2)
                                                     : -verticalScrollBar()->value();
    return QRectF(QPointF(x, y), scaled);
}

void ZoomableImageView::updateScrollBars()
{
    const QSizeF scaled = m_size * m_magnification;
    const QSize view = viewport()->size();
    // Rounding up keeps the last partial pixel reachable: a scaled width of 800.4 in a view of 500
    // gives the range 0 to 301.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(scaled.width())) - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(scaled.height())) - view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
}

void ZoomableImageView::refreshScrollers()
{
    const Qt::ScrollBarPolicy wanted = isZoomed() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    // Both policies are changed together, so testing the horizontal one is enough.
    if (horizontalScrollBarPolicy() != wanted) {
        setHorizontalScrollBarPolicy(wanted);
        setVerticalScrollBarPolicy(wanted);
    }
}

void ZoomableImageView::setMagnification(double magnification, std::optional<QPointF> centre)
{
    const double next = std::clamp(magnification, kMinimumMagnification, kMaximumMagnification);
    const QPointF at = centre.value_or(QRectF(viewport()->rect()).center());
    // Keep the image point under `at` in place.
    const QRectF before = imageRect();
    // Converts the anchor to unscaled image coordinates, using the old magnification. With the
    // anchor at 100, the image's left edge at -50 and 2x, the point is 75. At 4x it lies at 300,
    // so scrolling to 200 puts it back at 100. The scroll bars clamp the result at the image's
    // edges.
    const QPointF imagePoint = (at - before.topLeft()) / m_magnification;
    m_magnification = next;
    updateScrollBars();
    refreshScrollers();
    // Showing or hiding the scroll bars can change the viewport size, so the ranges are computed
    // again. This must come before setValue(), which clamps to the current range.
    updateScrollBars();
    const QPointF scaledPoint = imagePoint * m_magnification;
    horizontalScrollBar()->setValue(int(std::lround(scaledPoint.x() - at.x())));
    verticalScrollBar()->setValue(int(std::lround(scaledPoint.y() - at.y())));
    viewport()->update();
}

void ZoomableImageView::smartMagnify(const QPointF &at)
{
    // Uses the same tolerance as isZoomed(): from 1.005 it goes to 2.5, from 1.3 back to 1.
    setMagnification(std::abs(m_magnification - 1.0) <= 0.01 ? kSmartMagnification : 1.0, at);
}

void ZoomableImageView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    if (m_image.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(imageRect(), m_image);
}

void ZoomableImageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ZoomableImageView::scrollContentsBy(int, int)
{
    // Nothing is shifted on screen; the full repaint reads the new scroll values through
    // imageRect().
    viewport()->update();
}

void ZoomableImageView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // One usual wheel notch is 120 units. The exponent makes notches multiply, so two give
        // 1.5625x, one back undoes one forward, and a fine step of 60 gives about 1.118x.
        const double steps = event->angleDelta().y() / 120.0;
        setMagnification(m_magnification * std::pow(1.25, steps), event->position());
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

bool ZoomableImageView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture value is a relative change: 0.1 takes 2.0 to 2.2.
            setMagnification(m_magnification * (1.0 + gesture->value()), gesture->position());
            return true;
        }
        if (gesture->gestureType() == Qt::SmartZoomNativeGesture) {
            smartMagnify(gesture->position());
            return true;
        }
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ZoomableImageView::mousePressEvent(QMouseEvent *event)
{
    m_lastDrag = event->position();
    QAbstractScrollArea::mousePressEvent(event);
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (isZoomed() && m_lastDrag && (event->buttons() & Qt::LeftButton)) {
        const QPointF delta = event->position() - *m_lastDrag;
        m_lastDrag = event->position();
        // Subtracting makes the image follow the pointer: a move of 10 to the right lowers the
        // scroll value by 10.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - int(std::lround(delta.x())));
        verticalScrollBar()->setValue(verticalScrollBar()->value() - int(std::lround(delta.y())));
        return;
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void ZoomableImageView::mouseReleaseEvent(QMouseEvent *event)
{
    m_lastDrag.reset();
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void ZoomableImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // No smart-zoom gesture on most desktops: a double click stands in for it.
    if (event->button() == Qt::LeftButton) {
        smartMagnify(event->position());
        return;
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

} // namespace halvery
