/*
 * Turns a stream of frame times into bursts. Late frames add to a running count and an on-time
 * frame closes the run, reporting it from 3 missed frames up; pending() shows an unfinished run
 * without clearing it.
 */
#include "store/diagnostics/FrameBurstDetector.h"

#include <cmath>

namespace halvery {

qint64 FrameBurstDetector::missedFramesIn(quint64 gap, quint64 duration)
{
    // Integer form of gap <= 1.5 durations. With 16 ms frames a 24 ms gap misses none (48 >= 48),
    // while 50 ms rounds to 3 durations and misses 2.
    if (duration == 0 || 3 * duration >= 2 * gap)
        return 0;
    const double frames = std::round(double(gap) / double(duration)) - 1.0;
    return qMax<qint64>(1, qint64(frames));
}

std::optional<FrameBurstDetector::Burst> FrameBurstDetector::frame(quint64 at, quint64 duration)
{
    // The first frame, a time that does not advance and a zero duration neither extend nor end a
    // run; they only move lastFrameAt.
    if (lastFrameAt && *lastFrameAt < at && duration != 0) {
        const quint64 gap = at - *lastFrameAt;
        const qint64 missed = missedFramesIn(gap, duration);
        if (missed <= 0) {
            // With 16 ms frames at 0, 50, 100 and 116 ms, the two 50 ms gaps miss 2 each, so the
            // frame at 116 reports 4 missed, longest gap 50 ms, started at 0.
            if (missedFrames > 2) {
                const Burst burst { missedFrames, qint64(longestGap / 1'000'000u), runStartedAt };
                missedFrames = 0;
                longestGap = 0;
                lastFrameAt = at;
                return burst;
            }
            missedFrames = 0;
            longestGap = 0;
        } else {
            if (missedFrames == 0)
                runStartedAt = *lastFrameAt;
            missedFrames += missed;
            longestGap = qMax(longestGap, gap);
        }
    }
    lastFrameAt = at;
    return std::nullopt;
}

std::optional<FrameBurstDetector::Burst> FrameBurstDetector::pending() const
{
    if (missedFrames > 2)
        return Burst { missedFrames, qint64(longestGap / 1'000'000u), runStartedAt };
    return std::nullopt;
}

} // namespace halvery
