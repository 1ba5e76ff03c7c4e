/*
 * Draws a rounded horizontal bar filled to a percentage, as a widget or, through the static paint,
 * inside another painter's drawing. The widget stores the percentage, its size and an optional
 * track colour, and hands them to paint on each repaint.
 */
#include "ui/usage/UsageBar.h"

#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace halvery {

UsageBar::UsageBar(double percent, std::optional<int> width, int height, std::optional<QColor> track, QWidget *parent)
    : QWidget(parent)
    , m_percent(percent)
    , m_width(width)
    , m_height(height)
    , m_track(std::move(track))
{
    setAccessibleName(QString());
    setFixedHeight(height);
    if (width)
        setFixedWidth(*width);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, qOverload<>(&QWidget::update));
}

void UsageBar::setPercent(double percent)
{
    // An equal value costs no repaint; NaN never equals itself and so always causes one.
    if (m_percent == percent)
        return;
    m_percent = percent;
    update();
}

QColor UsageBar::fillColor(double percent)
{
    // Exactly 80 still has the accent colour.
    return percent > 80 ? AppPalette::color(PaletteColor::red) : AppLook::current().accent();
}

QColor UsageBar::quaternary(bool isDark)
{
    return isDark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26);
}

void UsageBar::paint(QPainter &painter, const QRectF &rect, double percent, const std::optional<QColor> &track)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = rect.height() / 2;
    painter.setBrush(track.value_or(quaternary(AppLook::current().isDark())));
    painter.drawRoundedRect(rect, radius, radius);
    // std::clamp would pass NaN through, so it is made an empty bar first. Values above 100 fill
    // the bar and no more, yet fillColor sees the unclamped number.
    const double share = std::isnan(percent) ? 0.0 : std::clamp(percent / 100.0, 0.0, 1.0);
    if (share > 0) {
        QRectF fill = rect;
        fill.setWidth(rect.width() * share);
        painter.setBrush(fillColor(percent));
        // The horizontal radius shrinks with a short fill: 2 percent of a 120 by 6 bar is 2.4 wide
        // and gets 1.2 instead of 3, while the vertical radius stays.
        painter.drawRoundedRect(fill, std::min(radius, fill.width() / 2), radius);
    }
    painter.restore();
}

QSize UsageBar::sizeHint() const
{
    return { m_width.value_or(120), m_height };
}

void UsageBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_percent, m_track);
}

} // namespace halvery
