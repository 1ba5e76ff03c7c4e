#pragma once

// A routine run's time as its row shows it, in fixed English patterns.

#include <QtCore/QString>
#include <QtCore/QTimeZone>

namespace halvery::RoutineRunTime {

// "09:05" today, "Yesterday 23:50", "Mar 3 14:00" this year, else
// "Mar 3, 2025 14:00"; times in ms since 1970, days in `zone`.
[[nodiscard]] QString rowText(double atMs, double nowMs, const QTimeZone &zone);
// "HH:mm" in `zone`.
[[nodiscard]] QString clockText(double atMs, const QTimeZone &zone);

} // namespace halvery::RoutineRunTime
