#pragma once

// The timing rule of the stall watchdog: a busy stretch of the GUI thread
// begins at one turn of its event loop and ends at the next; a stretch that
// lasted at least the threshold is a stall. A value; the watchdog keeps it
// under its lock.

#include <QtCore/QtGlobal>

#include <optional>

namespace halvery {

struct StallRule
{
    // The end of a stretch that lasted at least the threshold.
    struct End
    {
        quint64 startedAt = 0; // monotonic ns
        qint64 milliseconds = 0; // truncated
        bool wasCaptured = false; // the watcher sampled the stack meanwhile
        bool operator==(const End &) const = default;
    };

    quint64 threshold = 0; // ns
    std::optional<quint64> busySince; // monotonic ns; none while idle
    bool isCaptured = false;

    static StallRule withThresholdMs(qint64 milliseconds)
    {
        return StallRule { quint64(qMax<qint64>(0, milliseconds)) * 1'000'000u, std::nullopt, false };
    }

    void busy(quint64 now)
    {
        busySince = now;
        isCaptured = false;
    }

    // Ends the current stretch at `now`: its End when it lasted at least
    // the threshold. Afterwards the rule is idle and not captured.
    std::optional<End> idle(quint64 now)
    {
        if (!busySince)
            return std::nullopt;
        const quint64 start = *busySince;
        const bool captured = isCaptured;
        busySince.reset();
        isCaptured = false;
        const quint64 elapsed = now > start ? now - start : 0;
        if (elapsed < threshold)
            return std::nullopt;
        return End { start, qint64(elapsed / 1'000'000u), captured };
    }
};

} // namespace halvery
