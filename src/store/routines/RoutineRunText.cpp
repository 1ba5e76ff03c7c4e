#include "store/routines/RoutineRunText.h"

namespace halvery::RoutineRunText {

QString sentence(const RoutineRun &run)
{
    switch (run.result) {
    case RoutineRunResult::ran:
        return QStringLiteral("A session started.");
    case RoutineRunResult::skipped:
        return QStringLiteral("The gate printed nothing, so no session started.");
    case RoutineRunResult::busy:
        return QStringLiteral("The routine's last session is still working, so no session started.");
    case RoutineRunResult::unknown:
        return QStringLiteral("The server answered a run result this app does not know.");
    case RoutineRunResult::error:
        break;
    }
    const RoutineRunFailure failure = run.failure().value_or(RoutineRunFailure {});
    switch (failure.cause) {
    case RoutineRunFailure::Cause::gateTimedOut:
        return QStringLiteral("The gate timed out, so no session started.");
    case RoutineRunFailure::Cause::gateFailed:
        if (failure.reason.isEmpty())
            return QStringLiteral("The gate failed with exit code %1.").arg(failure.exitCode);
        return QStringLiteral("The gate failed with exit code %1: ").arg(failure.exitCode) + failure.reason;
    case RoutineRunFailure::Cause::failed:
        break;
    }
    return QStringLiteral("The run failed: ") + failure.reason;
}

bool isError(const RoutineRun &run)
{
    return run.result == RoutineRunResult::error || run.result == RoutineRunResult::unknown;
}

} // namespace halvery::RoutineRunText
