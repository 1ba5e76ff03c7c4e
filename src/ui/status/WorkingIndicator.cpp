#include "ui/status/WorkingIndicator.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace halvery::WorkingIndicator {

namespace {

// The pulse: from full size and opacity to 0.65 of the size at 0.4 opacity in
// one half period, then back, eased in and out.
constexpr double kSmallestScale = 0.65;
constexpr double kFaintestOpacity = 0.4;

// The ease-in-ease-out curve, cubic Bézier (0.42, 0) (0.58, 1): the progress
// at time fraction `u`.
constexpr double kEaseX1 = 0.42, kEaseX2 = 0.58;

double bezier(double t, double a, double b)
{
    const double m = 1 - t;
    return 3 * m * m * t * a + 3 * m * t * t * b + t * t * t;
}

double easeInOut(double u)
{
    // x(t) rises monotonically: find t for u by halving.
    double lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (bezier(mid, kEaseX1, kEaseX2) < u ? lo : hi) = mid;
    }
    return bezier((lo + hi) / 2, 0, 1);
}

// The time fraction at which the eased swing reaches `progress`.
double easeInOutInverse(double progress)
{
    double lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (bezier(mid, 0, 1) < progress ? lo : hi) = mid;
    }
    return bezier((lo + hi) / 2, kEaseX1, kEaseX2);
}

// The swing's progress (0 full, 1 small and faint) at `elapsedMs`, and the
// half period in milliseconds.
double progressAt(qint64 elapsedMs, double half)
{
    const double at = std::fmod(double(std::max<qint64>(elapsedMs, 0)), 2 * half);
    const double u = at <= half ? at / half : (2 * half - at) / half;
    return easeInOut(std::clamp(u, 0.0, 1.0));
}

Pulse pulseOf(double progress)
{
    return { 1 - progress * (1 - kSmallestScale), 1 - progress * (1 - kFaintestOpacity) };
}

// The time fractions of a half period at which the drawn pulse steps: where
// the swing passes half way between two looks.
const std::array<double, kPulseSteps> &stepFractions()
{
    static const std::array<double, kPulseSteps> fractions = [] {
        std::array<double, kPulseSteps> out {};
        for (int k = 0; k < kPulseSteps; ++k)
            out[std::size_t(k)] = easeInOutInverse((k + 0.5) / kPulseSteps);
        return out;
    }();
    return fractions;
}

} // namespace

Pulse pulse(qint64 elapsedMs, double halfPeriodSeconds)
{
    if (halfPeriodSeconds <= 0)
        return {};
    // Shrinking for one half period, growing for the next, without end.
    return pulseOf(progressAt(elapsedMs, 1000.0 * halfPeriodSeconds));
}

int pulseStep(qint64 elapsedMs, double halfPeriodSeconds)
{
    if (halfPeriodSeconds <= 0)
        return 0;
    // The look nearest the swing: its step fractions are where the swing
    // passes half way between two looks.
    const double half = 1000.0 * halfPeriodSeconds;
    const double at = std::fmod(double(std::max<qint64>(elapsedMs, 0)), 2 * half);
    const double u = at <= half ? at / half : (2 * half - at) / half;
    const auto &fractions = stepFractions();
    return int(std::upper_bound(fractions.begin(), fractions.end(), u) - fractions.begin());
}

Pulse drawnPulse(qint64 elapsedMs, double halfPeriodSeconds)
{
    return pulseOf(double(pulseStep(elapsedMs, halfPeriodSeconds)) / kPulseSteps);
}

qint64 msToNextStep(qint64 elapsedMs, double halfPeriodSeconds)
{
    if (halfPeriodSeconds <= 0)
        return 1;
    const double half = 1000.0 * halfPeriodSeconds;
    const double at = std::fmod(double(std::max<qint64>(elapsedMs, 0)), 2 * half);
    const auto &fractions = stepFractions();
    // The steps of one cycle in time order: shrinking, then growing back.
    double next = 2 * half + fractions.front() * half;
    for (double f : fractions) {
        if (f * half > at) {
            next = f * half;
            break;
        }
    }
    if (next > 2 * half) {
        for (auto it = fractions.rbegin(); it != fractions.rend(); ++it) {
            if (2 * half - *it * half > at) {
                next = 2 * half - *it * half;
                break;
            }
        }
    }
    return std::max<qint64>(1, qint64(std::ceil(next - at)));
}

void paint(QPainter &painter, const QRectF &rect, const QColor &color, double diameter, bool isWorking,
    double halfPeriodSeconds, qint64 elapsedMs, bool animate)
{
    const QPointF centre = rect.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (isWorking && animate) {
        // The pulsing dot: 0.8 of the indicator at rest.
        const Pulse p = drawnPulse(elapsedMs, halfPeriodSeconds);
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
