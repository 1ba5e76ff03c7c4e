#pragma once

// Whether a click closes a media sheet: a press arms it, a drag more than 4 points away or a
// pinch disarms it for good, and the release closes only when armed and within 4 points of
// the press. So selecting, panning or pinching inside a sheet never closes it.

#include <QtCore/QPointF>

#include <cmath>

#include <optional>

namespace halvery {

struct MediaSheetClickClose
{
    static constexpr double kDragTolerance = 4;

    std::optional<QPointF> pressStart;
    bool pressCanClose = false;

    void press(QPointF point)
    {
        pressStart = point;
        pressCanClose = true;
    }
    void drag(QPointF point)
    {
        if (pressStart && distance(*pressStart, point) > kDragTolerance)
            pressCanClose = false;
    }
    void magnify() { pressCanClose = false; }
    // Answers whether the click closes; the tracker is at rest afterwards.
    [[nodiscard]] bool release(QPointF point)
    {
        const bool closes = pressStart && pressCanClose && distance(*pressStart, point) <= kDragTolerance;
        pressStart.reset();
        pressCanClose = false;
        return closes;
    }

private:
    [[nodiscard]] static double distance(QPointF a, QPointF b)
    {
        const QPointF d = a - b;
        return std::sqrt(d.x() * d.x() + d.y() * d.y());
    }
};

} // namespace halvery
