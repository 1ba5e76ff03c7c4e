#pragma once

#include "wire/chat/RunSummary.h"
#include "wire/coding/WireCoding.h"

namespace halvery {

// Where a workflow stands (strict).
enum class WorkflowRunState { running, done, failed, stopped };

// Where a workflow phase stands (strict).
enum class WorkflowPhaseState { pending, running, done };

// Where one agent of a workflow stands (strict).
enum class WorkflowAgentState { queued, running, done, failed, stopped };

} // namespace halvery

namespace halvery::wire {

template <> struct EnumInfo<WorkflowRunState>
{
    using E = WorkflowRunState;
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries { EnumEntry<E> { E::running, "running" }, EnumEntry<E> { E::done, "done" },
        EnumEntry<E> { E::failed, "failed" }, EnumEntry<E> { E::stopped, "stopped" } };
};

template <> struct EnumInfo<WorkflowPhaseState>
{
    using E = WorkflowPhaseState;
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries { EnumEntry<E> { E::pending, "pending" },
        EnumEntry<E> { E::running, "running" }, EnumEntry<E> { E::done, "done" } };
};

template <> struct EnumInfo<WorkflowAgentState>
{
    using E = WorkflowAgentState;
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries { EnumEntry<E> { E::queued, "queued" }, EnumEntry<E> { E::running, "running" },
        EnumEntry<E> { E::done, "done" }, EnumEntry<E> { E::failed, "failed" },
        EnumEntry<E> { E::stopped, "stopped" } };
};

} // namespace halvery::wire

namespace halvery {

// One numbered phase of a workflow.
struct WorkflowPhase
{
    qint64 index = 0; // agents name their phase by it
    QString title;
    WorkflowPhaseState state = WorkflowPhaseState::pending;

    bool operator==(const WorkflowPhase &) const = default;

    static auto wireFields();
};

// One agent of a workflow.
struct WorkflowAgent
{
    qint64 index = 0;
    QString label;
    std::optional<qint64> phaseIndex; // absent for an agent outside every phase
    WorkflowAgentState state = WorkflowAgentState::queued;
    std::optional<QString> agentId;
    std::optional<QString> agentType; // shown as "general-purpose" when absent
    std::optional<QString> model;
    qint64 toolCount = 0; // written only when not 0
    std::optional<qint64> tokens;
    std::optional<qint64> contextTokens;
    std::optional<double> totalUsd;
    std::optional<double> startedAt; // ms since 1970
    std::optional<double> durationMs; // the agent ends at startedAt + durationMs
    std::optional<QString> lastToolName;
    bool hasTranscript = false; // written only when true
    std::optional<RunSummary> runSummary;

    bool operator==(const WorkflowAgent &) const = default;

    static auto wireFields();
};

// A workflow's progress, on the chat item that started it: several agents
// organised in numbered phases.
struct WorkflowRun
{
    QString taskId; // with an agent's agentId it names that agent's transcript
    std::optional<QString> runId;
    QString name;
    WorkflowRunState state = WorkflowRunState::running;
    double startedAt = 0; // ms since 1970
    std::optional<double> endedAt;
    std::optional<QString> transcriptDir;
    std::optional<double> totalUsd;
    QList<WorkflowPhase> phases; // written only when not empty
    QList<WorkflowAgent> agents; // written only when not empty

    bool operator==(const WorkflowRun &) const = default;

    // Up to `nowMs` while running; otherwise endedAt - startedAt, or nothing
    // without an end.
    [[nodiscard]] std::optional<double> elapsedMs(double nowMs) const
    {
        if (state == WorkflowRunState::running)
            return nowMs - startedAt;
        if (endedAt)
            return *endedAt - startedAt;
        return std::nullopt;
    }

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::WorkflowPhase)
HALVERY_WIRE_EXTERN(halvery::WorkflowAgent)
HALVERY_WIRE_EXTERN(halvery::WorkflowRun)
