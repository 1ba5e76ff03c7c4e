#pragma once

// The burst rule of the frame-drop monitor: fed every frame's time and
// duration, it reports a run of late frames that missed 3 or more frames in
// all once an on-time frame ends it. A value.

#include <QtCore/QtGlobal>

#include <optional>

namespace halvery {

struct FrameBurstDetector
{
    struct Burst
    {
        qint64 missedFrames = 0;
        qint64 longestGapMilliseconds = 0;
        quint64 startedAt = 0; // the last on-time frame before the run, ns
        bool operator==(const Burst &) const = default;
    };

    std::optional<quint64> lastFrameAt;
    qint64 missedFrames = 0;
    quint64 longestGap = 0;
    quint64 runStartedAt = 0;

    // Frames a gap missed at this frame duration: none for a gap of at most
    // 1.5 durations, else the rounded gap in durations minus one, at least 1.
    [[nodiscard]] static qint64 missedFramesIn(quint64 gap, quint64 duration);

    // Feeds one frame (time and duration in ns).
    std::optional<Burst> frame(quint64 at, quint64 duration);

    // The pending run when it missed more than 2 frames (a flush at stop).
    [[nodiscard]] std::optional<Burst> pending() const;
};

} // namespace halvery
