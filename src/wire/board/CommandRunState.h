#pragma once

#include "wire/coding/WireCoding.h"

#include <algorithm>

namespace halvery {

// Where a command run stands. Strict: a status this client does not know
// fails the run, and with it the message or reply that carries it (a run
// cannot be shown, stopped or told ended without knowing where it stands).
enum class CommandRunStatus { running, exited, stopped, timeout, failed };

} // namespace halvery

namespace halvery::wire {

template <> struct EnumInfo<CommandRunStatus>
{
    using E = CommandRunStatus;
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries { EnumEntry<E> { E::running, "running" }, EnumEntry<E> { E::exited, "exited" },
        EnumEntry<E> { E::stopped, "stopped" }, EnumEntry<E> { E::timeout, "timeout" },
        EnumEntry<E> { E::failed, "failed" } };
};

} // namespace halvery::wire

namespace halvery {

// One shell command that a user started from a command block on a board.
// Identified by `id`; a client holds one run per command text.
struct CommandRunState
{
    QString id;
    QString sessionId;
    QString command;
    CommandRunStatus status = CommandRunStatus::running;
    double startedAt = 0; // ms since 1970
    std::optional<double> endedAt;
    std::optional<qint64> exitCode;
    QString output;
    bool truncated = false; // the earlier part of the output was left out

    bool operator==(const CommandRunState &) const = default;

    // How long the run took, in ms: up to `nowMs` while running, else up to
    // `endedAt` (0 without it); never below 0.
    [[nodiscard]] double durationMs(double nowMs) const
    {
        const double end = status == CommandRunStatus::running ? nowMs : endedAt.value_or(startedAt);
        return std::max(0.0, end - startedAt);
    }

    // Whether a received run for the same command text should replace this
    // one: always for the same id, otherwise unless this one started later.
    [[nodiscard]] bool isReplacedBy(const CommandRunState &received) const
    {
        return received.id == id || !(startedAt > received.startedAt);
    }

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::CommandRunState)
