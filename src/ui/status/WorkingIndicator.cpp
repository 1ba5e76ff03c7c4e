#include "ui/status/WorkingIndicator.h"

#include <QtGui/QPainter>

#include <cmath>
#include <numbers>

namespace halvery::WorkingIndicator {

namespace {

constexpr double kSmallestScale = 0.7;
constexpr double kFaintestOpacity = 0.35;

} // namespace

Pulse pulse(qint64 elapsedMs, double halfPeriodSeconds)
{
    if (halfPeriodSeconds <= 0)
        return {};
    // 0 at the start of a half period, 1 at its end, eased both ways.
    const double period = 2000.0 * halfPeriodSeconds;
    const double phase = std::fmod(double(std::max<qint64>(elapsedMs, 0)), period) / period;
    const double swing = (1 - std::cos(2 * std::numbers::pi * phase)) / 2;
    return { 1 - swing * (1 - kSmallestScale), 1 - swing * (1 - kFaintestOpacity) };
}

void paint(QPainter &painter, const QRectF &rect, const QColor &color, double diameter, bool isWorking,
    double halfPeriodSeconds, qint64 elapsedMs, bool animate)
{
    const Pulse p = isWorking && animate ? pulse(elapsedMs, halfPeriodSeconds) : Pulse {};
    const double d = diameter * p.scale;
    QColor fill = color;
    fill.setAlphaF(float(fill.alphaF() * p.opacity));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d));
    painter.restore();
}

} // namespace halvery::WorkingIndicator
