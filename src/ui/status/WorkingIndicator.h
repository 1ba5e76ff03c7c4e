#pragma once

// The working dot: a filled dot, 0.8 of the indicator, that pulses while its
// session works; otherwise (not working, or animations off) a still mark: a
// 1.2-point ring with a dot of 0.45 of the indicator in its centre. Painted by
// its host, which supplies the animation time.

#include <QtCore/QRectF>
#include <QtCore/QtGlobal>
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

// The pulse as drawn: the swing held at the nearest of kPulseSteps + 1 evenly
// spaced looks (full, small and faint, and the steps between: about a pixel
// of the sidebar dot's size and 0.2 of its opacity apart). The drawn dot so
// changes kPulseSteps times a half period, most often where the eased swing
// moves fastest and seldom near its turns, and a frame between two changes
// would draw the same pixels again. Each change costs a frame of the window
// it is in, and a frame costs a desktop's X server a round trip whatever it
// draws: a working session shown at rest wakes the app about 4.3 times a
// second (0.7 s half period), a quarter less than a look more would.
inline constexpr int kPulseSteps = 3;
[[nodiscard]] int pulseStep(qint64 elapsedMs, double halfPeriodSeconds);
[[nodiscard]] Pulse drawnPulse(qint64 elapsedMs, double halfPeriodSeconds);
// Milliseconds from `elapsedMs` until the drawn pulse takes its next step (at
// least 1): when a host that paints the pulse needs its next frame.
[[nodiscard]] qint64 msToNextStep(qint64 elapsedMs, double halfPeriodSeconds);

// Paints the dot centred in `rect`, `diameter` across, in `color`.
void paint(QPainter &painter, const QRectF &rect, const QColor &color, double diameter, bool isWorking,
    double halfPeriodSeconds, qint64 elapsedMs, bool animate);

} // namespace WorkingIndicator

} // namespace halvery
