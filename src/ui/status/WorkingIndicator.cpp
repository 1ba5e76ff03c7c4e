#include "ui/status/WorkingIndicator.h"

#include <QtGui/QPainter>

#include <cmath>
#include <algorithm>

namespace halvery::WorkingIndicator {

namespace {

// The pulse: from full size and opacity to 0.65 of the size at 0.4 opacity in
// one half period, then back, eased in and out.
constexpr double kSmallestScale = 0.65;
constexpr double kFaintestOpacity = 0.4;

// The ease-in-ease-out curve, cubic Bézier (0.42, 0) (0.58, 1): the progress
// at time fraction `u`.
double easeInOut(double u)
{
    constexpr double x1 = 0.42, x2 = 0.58;
    const auto bezier = [](double t, double a, double b) {
        const double m = 1 - t;
        return 3 * m * m * t * a + 3 * m * t * t * b + t * t * t;
    };
    // x(t) rises monotonically: find t for u by halving.
    double lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (bezier(mid, x1, x2) < u ? lo : hi) = mid;
    }
    return bezier((lo + hi) / 2, 0, 1);
}

} // namespace

Pulse pulse(qint64 elapsedMs, double halfPeriodSeconds)
{
    if (halfPeriodSeconds <= 0)
        return {};
    // Shrinking for one half period, growing for the next, without end.
    const double half = 1000.0 * halfPeriodSeconds;
    const double at = std::fmod(double(std::max<qint64>(elapsedMs, 0)), 2 * half);
    const double u = at <= half ? at / half : (2 * half - at) / half;
    const double progress = easeInOut(std::clamp(u, 0.0, 1.0));
    return { 1 - progress * (1 - kSmallestScale), 1 - progress * (1 - kFaintestOpacity) };
}

void paint(QPainter &painter, const QRectF &rect, const QColor &color, double diameter, bool isWorking,
    double halfPeriodSeconds, qint64 elapsedMs, bool animate)
{
    const QPointF centre = rect.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (isWorking && animate) {
        // The pulsing dot: 0.8 of the indicator at rest.
        const Pulse p = pulse(elapsedMs, halfPeriodSeconds);
        const double d = diameter * kDotScale * p.scale;
        QColor fill = color;
        fill.setAlphaF(float(fill.alphaF() * p.opacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d));
    } else {
        // The still mark: a ring stroked inside the indicator and a dot in its centre.
        const double inset = kRingWidth / 2;
        painter.setPen(QPen(color, kRingWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(centre.x() - diameter / 2 + inset, centre.y() - diameter / 2 + inset,
            diameter - kRingWidth, diameter - kRingWidth));
        const double d = diameter * kStillDotScale;
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d));
    }
    painter.restore();
}

} // namespace halvery::WorkingIndicator
