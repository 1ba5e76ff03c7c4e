#pragma once

// The texts of the snapshot strip: which earlier board is shown, and its time
// of day on the 24-hour clock.

#include "wire/board/BoardView.h"

#include <QtCore/QString>
#include <QtCore/QTimeZone>

namespace halvery {

namespace BoardSnapshotText {

// "HH:MM" of a time in milliseconds since 1970 in a time zone; seconds are
// dropped, never rounded up.
[[nodiscard]] QString clockTime(double atMs, const QTimeZone &timeZone);

// "Snapshot i of n · label · HH:MM"; the label "Claude's turn" reads "Session's turn".
[[nodiscard]] QString description(const BoardSnapshotState &snapshot, const QTimeZone &timeZone);

} // namespace BoardSnapshotText

} // namespace halvery
