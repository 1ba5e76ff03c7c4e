/*
 * Keeps the scroll offset of a result box between 0 and largestOffset() and draws its thumb,
 * working from the heights and scroll flag that setContent must have set first.
 */
#include "ui/tools/CappedResultScroller.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace halvery {

double CappedResultScroller::frameHeight(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).lineSpacing() * kMaxLines);
}

void CappedResultScroller::setContent(qint64 lineCount, double contentHeight, const QFont &font)
{
    m_contentHeight = contentHeight;
    m_scrolls = lineCount > kMaxLines;
    m_height = m_scrolls ? frameHeight(font) : contentHeight;
    // Content that shrank may leave the old offset beyond its new end.
    m_offset = std::clamp(m_offset, 0.0, largestOffset());
}

double CappedResultScroller::largestOffset() const
{
    return m_scrolls ? std::max(0.0, m_contentHeight - m_height) : 0.0;
}

double CappedResultScroller::setOffset(double offset)
{
    m_offset = std::clamp(offset, 0.0, largestOffset());
    return m_offset;
}

void CappedResultScroller::paintThumb(QPainter &painter, const QColor &color) const
{
    if (largestOffset() <= 0)
        return;
    const double track = frame.height() - 8;
    const double thumb = std::max(16.0, track * frame.height() / m_contentHeight);
    // With a frame 400 high and content 1600 high, the track is 392, the thumb 98 and the largest
    // offset 1200; an offset of 600 puts the thumb 4 + 147 below the frame's top.
    const double top = frame.top() + 4 + (track - thumb) * m_offset / largestOffset();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(frame.right() - 5, top, 3, thumb), 1.5, 1.5);
    painter.restore();
}

} // namespace halvery
