#pragma once

// The one-sentence account of a routine run's result, and whether that
// result counts as an error.

#include "net/text/MarkedText.h"
#include "wire/server/RoutineRun.h"

#include <QtCore/QString>

namespace halvery::RoutineRunText {

// "A session started.", "The gate printed nothing, so no session started.",
// "The gate failed with exit code 2: <first line of its error output>" …;
// the gate's output and the server's error show their hidden characters as
// marks.
[[nodiscard]] MarkedText sentence(const RoutineRun &run);
// An error or a result this app does not know.
[[nodiscard]] bool isError(const RoutineRun &run);

} // namespace halvery::RoutineRunText
