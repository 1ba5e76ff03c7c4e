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
