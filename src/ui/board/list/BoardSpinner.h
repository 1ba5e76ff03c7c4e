#pragma once

// The painted spinners of board rows, turned by the list that paints them.
// The list paints inside a Frame that carries the time of the pass; every
// spinner painted in it takes its angle from that time and notes that it
// turned. The list then schedules its next frame only when something turned,
// so nothing ticks while no spinner is in view. Outside a frame (a row drawn
// on its own) a spinner stands still. GUI thread only.

#include <QtCore/QtGlobal>

class QColor;
class QPainter;
class QRectF;

namespace halvery::BoardSpinner {

inline constexpr qint64 kFrameMs = 80;
inline constexpr qint64 kTurnMs = 1000;

class Frame
{
public:
    // `nowMs`: a monotonic time; `turns` false draws every spinner still (animations off).
    explicit Frame(qint64 nowMs, bool turns = true);
    ~Frame();
    Frame(const Frame &) = delete;
    Frame &operator=(const Frame &) = delete;

    // Whether a turning spinner was painted in this frame.
    [[nodiscard]] bool hasSpun() const { return m_hasSpun; }

private:
    friend void paint(QPainter &painter, const QRectF &ring, const QColor &ink, double width);
    qint64 m_nowMs;
    bool m_turns;
    bool m_hasSpun = false;
    Frame *m_outer;
};

// The start angle of the open ring, in degrees, at a time: 90 at 0, turning
// clockwise once every kTurnMs.
[[nodiscard]] double angleAt(qint64 nowMs);

// An open ring (three quarters of a circle) in `ring`, stroked `width` wide.
void paint(QPainter &painter, const QRectF &ring, const QColor &ink, double width = 1.5);

} // namespace halvery::BoardSpinner
