#pragma once

#include "wire/session/TurnCost.h"
#include "wire/coding/WireCoding.h"

namespace halvery {

// Where a subagent run (or a background script) stands (strict).
enum class SubagentState { running, waiting, done, failed, stopped };

} // namespace halvery

namespace halvery::wire {

template <> struct EnumInfo<SubagentState>
{
    using E = SubagentState;
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries { EnumEntry<E> { E::running, "running" },
        EnumEntry<E> { E::waiting, "waiting" }, EnumEntry<E> { E::done, "done" }, EnumEntry<E> { E::failed, "failed" },
        EnumEntry<E> { E::stopped, "stopped" } };
};

} // namespace halvery::wire

namespace halvery {

// A subagent's progress, on the chat item that started it.
struct SubagentRun
{
    QString agentType;
    QString description;
    std::optional<QString> model;
    SubagentState state = SubagentState::running;
    bool isBackground = false; // written only when true
    double startedAt = 0; // ms since 1970
    std::optional<double> endedAt;
    qint64 toolCount = 0; // written only when not 0
    std::optional<qint64> contextTokens;
    std::optional<double> totalUsd;
    std::optional<QString> agentId;
    std::optional<QString> transcriptPath;
    std::optional<TurnCost> runCost;

    bool operator==(const SubagentRun &) const = default;

    // endedAt - startedAt; while running or waiting without an end, up to
    // `nowMs`; nothing for a finished run without an end.
    [[nodiscard]] std::optional<double> elapsedMs(double nowMs) const
    {
        if (endedAt)
            return *endedAt - startedAt;
        if (state == SubagentState::running || state == SubagentState::waiting)
            return nowMs - startedAt;
        return std::nullopt;
    }

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::SubagentRun)
