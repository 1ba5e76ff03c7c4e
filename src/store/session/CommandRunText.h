#pragma once

// The texts of a board's command-run row: the last lines of a run's output
// and the run's status line.

#include "wire/board/CommandRunState.h"

#include <QtCore/QString>

namespace halvery::CommandRunText {

struct LastLines
{
    QString text;
    qsizetype hidden = 0; // lines left out before the shown ones
    bool operator==(const LastLines &) const = default;
};

// The last `limit` lines of an output, blank lines at its end dropped. Lines
// end at line feeds; a carriage return right before a line feed belongs to
// the line end.
[[nodiscard]] LastLines lastLines(const QString &text, qsizetype limit);

// "running 12s", "exit 0 · 3s", "stopped · 1m 02s", "timed out · 5s",
// "could not run".
[[nodiscard]] QString statusText(const CommandRunState &run, double nowMs);

// A short duration: 0s, 42s, 3m 07s, 2h 05m, 1d 3h (whole units, rounded down).
[[nodiscard]] QString durationText(double seconds);

} // namespace halvery::CommandRunText
