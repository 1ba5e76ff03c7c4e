#include "store/routines/RoutineText.h"

#include "net/ServerError.h"
#include "net/text/HiddenMarks.h"
#include "store/app/SessionRowTitle.h"
#include "store/session/SessionStats.h"

#include <cmath>
#include <limits>

namespace halvery::RoutineText {

namespace {

// "due now" or "next " and the time until the next run.
QString nextText(double nextRunAt, double nowMs)
{
    const QString phrase = SessionStats::resetPhrase(nextRunAt, nowMs);
    if (phrase == QLatin1String("now"))
        return QStringLiteral("due now");
    return QStringLiteral("next ") + phrase;
}

} // namespace

std::optional<RoutineCaption> caption(const RoutineInfo &routine, double nowMs)
{
    if (!routine.enabled)
        return RoutineCaption { QStringLiteral("Disabled"), false };
    if (routine.lastRun && routine.lastRun->result == RoutineRunResult::error)
        return RoutineCaption { QStringLiteral("Last run failed"), true };
    if (!routine.nextRunAt)
        return std::nullopt;
    return RoutineCaption { nextText(*routine.nextRunAt, nowMs), false };
}

MarkedText sheetSchedule(const RoutineInfo &routine, double nowMs)
{
    const MarkedText schedule = MarkedText::name(routine.scheduleText);
    if (!routine.enabled || !routine.nextRunAt)
        return schedule;
    return schedule + u", " + MarkedText::name(nextText(*routine.nextRunAt, nowMs));
}

double nextCountdownChange(const RoutineInfo &routine, double nowMs)
{
    if (!routine.enabled || !routine.nextRunAt || !(*routine.nextRunAt > nowMs))
        return std::numeric_limits<double>::infinity();
    // The count is of whole minutes left: it steps down just after the next
    // run's time less a whole number of minutes.
    const double left = *routine.nextRunAt - nowMs;
    const double whole = std::floor(left / 60'000.0) * 60'000.0;
    return *routine.nextRunAt - whole + 1;
}

QString shownName(const RoutineInfo &routine)
{
    return HiddenMarks::revealed(SessionRowTitle::cleanTitle(routine.name));
}

QString shownError(const QString &error)
{
    return HiddenMarks::revealedCapped(error, ServerError::kMaxMessageLength);
}

} // namespace halvery::RoutineText
