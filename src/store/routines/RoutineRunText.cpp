#include "store/routines/RoutineRunText.h"

namespace halvery::RoutineRunText {

MarkedText sentence(const RoutineRun &run)
{
    switch (run.result) {
    case RoutineRunResult::ran:
        return u"A session started.";
    case RoutineRunResult::skipped:
        return u"The gate printed nothing, so no session started.";
    case RoutineRunResult::busy:
        return u"The routine's last session is still working, so no session started.";
    case RoutineRunResult::unknown:
        return u"The server answered a run result this app does not know.";
    case RoutineRunResult::error:
        break;
    }
    const RoutineRunFailure failure = run.failure().value_or(RoutineRunFailure {});
    switch (failure.cause) {
    case RoutineRunFailure::Cause::gateTimedOut:
        return u"The gate timed out, so no session started.";
    case RoutineRunFailure::Cause::gateFailed:
        if (failure.reason.isEmpty())
            return MarkedText::name(QStringLiteral("The gate failed with exit code %1.").arg(failure.exitCode));
        return MarkedText::name(QStringLiteral("The gate failed with exit code %1: ").arg(failure.exitCode))
            + MarkedText::prose(failure.reason);
    case RoutineRunFailure::Cause::failed:
        break;
    }
    return u"The run failed: " + MarkedText::prose(failure.reason);
}

bool isError(const RoutineRun &run)
{
    return run.result == RoutineRunResult::error || run.result == RoutineRunResult::unknown;
}

} // namespace halvery::RoutineRunText
