#pragma once

// Finding the foldable stretches of a routine's runs, and their labels.

#include "store/routines/RoutineRunGroup.h"

#include <QtCore/QList>
#include <QtCore/QTimeZone>

namespace halvery::RoutineRunGroups {

// Every maximal stretch of two or more neighbouring runs that were all skipped
// or all busy, in order of position.
[[nodiscard]] QList<RoutineRunGroup> make(const QList<RoutineRun> &runs);
// "3 busy 08:00-10:30", "2 skipped Yesterday 23:00 - 01:00".
[[nodiscard]] QString label(const RoutineRunGroup &group, double nowMs, const QTimeZone &zone);

} // namespace halvery::RoutineRunGroups
