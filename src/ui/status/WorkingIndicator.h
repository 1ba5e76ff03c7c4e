#pragma once

// The working dot: a filled dot, 0.8 of the indicator, that pulses while its
// session works; otherwise (not working, or animations off) a still mark: a
// 1.2-point ring with a dot of 0.45 of the indicator in its centre. Painted by
// its host, which supplies the animation time.

#include <QtCore/QRectF>
#include <QtGui/QColor>

class QPainter;

namespace halvery {

namespace WorkingIndicator {

inline constexpr double kDefaultDiameter = 8;
inline constexpr double kDotScale = 0.8;
inline constexpr double kStillDotScale = 0.45;
inline constexpr double kRingWidth = 1.2;

// The dot's scale and opacity at `elapsedMs` into a pulse of the given half
// period (seconds): a smooth swing from full to small and faint and back.
struct Pulse
{
    double scale = 1;
    double opacity = 1;
};
[[nodiscard]] Pulse pulse(qint64 elapsedMs, double halfPeriodSeconds);

// Paints the dot centred in `rect`, `diameter` across, in `color`.
void paint(QPainter &painter, const QRectF &rect, const QColor &color, double diameter, bool isWorking,
    double halfPeriodSeconds, qint64 elapsedMs, bool animate);

} // namespace WorkingIndicator

} // namespace halvery
