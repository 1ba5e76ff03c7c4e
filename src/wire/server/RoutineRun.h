#pragma once

#include "wire/coding/WireCoding.h"

namespace halvery {

// What started a routine run (tolerant); `catchUp` is "catch-up".
enum class RoutineRunTrigger { schedule, catchUp, manual, unknown };

// How a routine run turned out (tolerant).
enum class RoutineRunResult { ran, skipped, busy, error, unknown };

} // namespace halvery

namespace halvery::wire {

template <> struct EnumInfo<RoutineRunTrigger>
{
    using E = RoutineRunTrigger;
    static constexpr EnumKind kind = EnumKind::Tolerant;
    static constexpr std::array entries { EnumEntry<E> { E::schedule, "schedule" },
        EnumEntry<E> { E::catchUp, "catch-up" }, EnumEntry<E> { E::manual, "manual" },
        EnumEntry<E> { E::unknown, "unknown" } };
};

template <> struct EnumInfo<RoutineRunResult>
{
    using E = RoutineRunResult;
    static constexpr EnumKind kind = EnumKind::Tolerant;
    static constexpr std::array entries { EnumEntry<E> { E::ran, "ran" }, EnumEntry<E> { E::skipped, "skipped" },
        EnumEntry<E> { E::busy, "busy" }, EnumEntry<E> { E::error, "error" }, EnumEntry<E> { E::unknown, "unknown" } };
};

} // namespace halvery::wire

namespace halvery {

// Why a routine run with the result `error` failed.
struct RoutineRunFailure
{
    enum class Cause {
        gateTimedOut, // the gate timed out; no session started
        gateFailed, // the gate exited with a code other than 0
        failed, // the run failed for the reason in `reason`
    };
    Cause cause = Cause::failed;
    qint64 exitCode = 0; // the gate's exit code, for gateFailed
    // gateFailed: the first line of the gate's error output that is not
    // blank, trimmed (empty when there is none); failed: the run's error
    // text, or "unknown error"; gateTimedOut: empty.
    QString reason;

    bool operator==(const RoutineRunFailure &) const = default;
};

// One run of a routine.
struct RoutineRun
{
    double at = 0; // ms since 1970
    RoutineRunTrigger trigger = RoutineRunTrigger::unknown;
    RoutineRunResult result = RoutineRunResult::unknown;
    std::optional<qint64> exitCode; // the gate's exit code
    QString stdoutHead;
    QString stderrHead;
    std::optional<QString> sessionId; // the session the run started
    std::optional<QString> error; // "timed out" exactly means the gate timed out

    bool operator==(const RoutineRun &) const = default;

    // Why the run failed; nothing unless `result` is `error`. The first rule
    // that applies wins: a time-out, then a gate exit code other than 0,
    // then the run's own error text.
    [[nodiscard]] std::optional<RoutineRunFailure> failure() const;

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::RoutineRun)
