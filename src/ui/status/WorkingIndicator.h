#pragma once

// The working dot: a filled dot that pulses while its session works. Painted
// by its host, which supplies the animation time; still while animations are
// off.

#include <QtCore/QRectF>
#include <QtGui/QColor>

class QPainter;

namespace halvery {

namespace WorkingIndicator {

inline constexpr double kDefaultDiameter = 8;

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
