#pragma once

// The words about a routine: its sidebar caption and the schedule line of the
// routine screen. Pure; `nowMs` (ms since 1970) comes in.

#include "net/text/MarkedText.h"
#include "store/routines/RoutineCaption.h"
#include "wire/server/RoutineInfo.h"

#include <optional>

namespace halvery::RoutineText {

// "Disabled", "Last run failed", "due now", "next in 5 min"; none for an
// enabled routine without a next run.
[[nodiscard]] std::optional<RoutineCaption> caption(const RoutineInfo &routine, double nowMs);
// "Every day at 9:00, next in 2 h 5 min"; the schedule alone when disabled or
// unscheduled. The server's words for the schedule show their hidden
// characters as marks.
[[nodiscard]] MarkedText sheetSchedule(const RoutineInfo &routine, double nowMs);
// When the time until the next run, as those texts count it in whole minutes
// before the run, next reads otherwise: a moment in the minute of the next
// run's own seconds, not of the clock's. Every view of the countdown redraws
// then, so two views never show it a minute apart. Infinity when it does not
// change (disabled, no next run, already due).
[[nodiscard]] double nextCountdownChange(const RoutineInfo &routine, double nowMs);
// The routine's name as shown: cleaned as a session title is, each character
// that would make it read otherwise (a direction override, a zero-width
// space) as a mark.
[[nodiscard]] QString shownName(const RoutineInfo &routine);
// The routine's error from the server as shown: cut to a server error's
// length, then marked as a name is.
[[nodiscard]] QString shownError(const QString &error);

} // namespace halvery::RoutineText
