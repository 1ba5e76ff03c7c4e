#pragma once

// The words about a routine: its sidebar caption and the schedule line of the
// routine screen. Pure; `nowMs` (ms since 1970) comes in.

#include "store/routines/RoutineCaption.h"
#include "wire/server/RoutineInfo.h"

#include <optional>

namespace halvery::RoutineText {

// "Disabled", "Last run failed", "due now", "next in 5 min"; none for an
// enabled routine without a next run.
[[nodiscard]] std::optional<RoutineCaption> caption(const RoutineInfo &routine, double nowMs);
// "Every day at 9:00, next in 2 h 5 min"; the schedule alone when disabled or unscheduled.
[[nodiscard]] QString sheetSchedule(const RoutineInfo &routine, double nowMs);

} // namespace halvery::RoutineText
