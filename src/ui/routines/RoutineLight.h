#pragma once

// The look of a routine run's result, shared by the routine list and its
// detail: the dot's colour and the label.

#include "ui/theme/AppPalette.h"
#include "wire/server/RoutineRun.h"

#include <QtCore/QString>

namespace halvery {

struct RoutineLight
{
    PaletteColor color = PaletteColor::idle;
    QString label; // "Ran", "Skipped", "Busy", "Error", "Not run yet"

    bool operator==(const RoutineLight &) const = default;

    [[nodiscard]] static RoutineLight of(RoutineRunResult result);
    // "scheduled" (in the detail's status line), "catch-up", "manual", "unknown trigger".
    [[nodiscard]] static QString triggerWord(RoutineRunTrigger trigger);
    // The list's trigger column: nothing for a scheduled run.
    [[nodiscard]] static QString triggerColumnText(RoutineRunTrigger trigger);
};

} // namespace halvery
