#pragma once

#include <QtCore/QString>

namespace halvery::PairingCountdown {

// Whole minutes, ":" and two-digit seconds ("2:05"); negative counts as 0,
// and there are no hours ("60:00").
[[nodiscard]] QString countdown(qint64 seconds);

// Seconds from `nowMs` to `expiresAtMs` (both ms since 1970), rounded up and
// held within 64 bits.
[[nodiscard]] qint64 secondsLeft(double expiresAtMs, double nowMs);

// "Expired" when less than a second is left, otherwise "Expires in " and the
// countdown of the seconds left.
[[nodiscard]] QString expiryText(double expiresAtMs, double nowMs);

} // namespace halvery::PairingCountdown
