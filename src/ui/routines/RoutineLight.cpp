/*
 * Maps a run's result and trigger to the colour and words shown for them, as plain functions
 * without state.
 */
#include "ui/routines/RoutineLight.h"

namespace halvery {

RoutineLight RoutineLight::of(RoutineRunResult result)
{
    switch (result) {
    case RoutineRunResult::ran:
        return { PaletteColor::green, QStringLiteral("Ran") };
    case RoutineRunResult::skipped:
        return { PaletteColor::idle, QStringLiteral("Skipped") };
    case RoutineRunResult::busy:
        return { PaletteColor::idle, QStringLiteral("Busy") };
    case RoutineRunResult::error:
        return { PaletteColor::red, QStringLiteral("Error") };
    // Leaves the switch for the return below it, which also catches a value outside the
    // enumeration. With no default label, compilers can warn when a new result is not handled.
    case RoutineRunResult::unknown:
        break;
    }
    return { PaletteColor::idle, QStringLiteral("Not run yet") };
}

QString RoutineLight::triggerWord(RoutineRunTrigger trigger)
{
    switch (trigger) {
    case RoutineRunTrigger::schedule:
        return QStringLiteral("scheduled");
    case RoutineRunTrigger::catchUp:
        return QStringLiteral("catch-up");
    case RoutineRunTrigger::manual:
        return QStringLiteral("manual");
    case RoutineRunTrigger::unknown:
        break;
    }
    return QStringLiteral("unknown trigger");
}

// A null string leaves the column blank for scheduled runs, while a manual run still reads
// "manual".
QString RoutineLight::triggerColumnText(RoutineRunTrigger trigger)
{
    return trigger == RoutineRunTrigger::schedule ? QString() : triggerWord(trigger);
}

} // namespace halvery
