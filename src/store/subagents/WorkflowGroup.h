#pragma once

// One workflow run as the strip and the workflow views show it: its phases
// with their agents, and the agents outside every phase.

#include "net/text/MarkedText.h"
#include "wire/chat/WorkflowRun.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

// One agent of a workflow run.
struct WorkflowAgentRow
{
    // "workflow:" + task id + ":" + agent id, or ":#" + index without an agent id.
    QString id;
    MarkedText label;
    MarkedText agentType; // "general-purpose" when the agent names none
    std::optional<MarkedText> model;
    WorkflowAgentState state = WorkflowAgentState::queued;
    qint64 toolCount = 0;
    std::optional<qint64> tokens;
    std::optional<double> totalUsd;
    std::optional<qint64> contextTokens;
    std::optional<double> startedAt; // ms since 1970
    std::optional<double> durationMs;
    std::optional<QString> agentId;
    bool hasTranscript = false;
    std::optional<MarkedText> runSummary; // Markdown, trimmed; none when blank

    bool operator==(const WorkflowAgentRow &) const = default;
};

// One phase of a workflow run.
struct WorkflowPhaseRow
{
    qint64 id = 0; // the phase's index
    MarkedText title;
    WorkflowPhaseState state = WorkflowPhaseState::pending;
    bool isCurrent = false;
    QList<WorkflowAgentRow> agents; // by ascending agent index

    bool operator==(const WorkflowPhaseRow &) const = default;

    // The agents' costs added up, absent ones as 0.
    [[nodiscard]] double totalUsd() const;
    [[nodiscard]] qint64 doneCount() const;
    [[nodiscard]] qint64 runningCount() const;
};

// One workflow run of a session's chat.
struct WorkflowGroup
{
    QString id; // the carrying item's tool-use id, else the item's id
    QString taskId;
    MarkedText name;
    WorkflowRunState state = WorkflowRunState::running;
    double startedAt = 0; // ms since 1970
    std::optional<double> endedAt;
    QList<WorkflowPhaseRow> phases; // by ascending phase index
    QList<WorkflowAgentRow> unphasedAgents; // by ascending agent index
    qint64 runningCount = 0; // running agents, phased or not
    double totalUsd = 0;
    // The task a stop names: set while the run runs and the session lists its task.
    std::optional<QString> stopTaskID;

    bool operator==(const WorkflowGroup &) const = default;

    // Every phase's agents in phase order, then the unphased ones.
    [[nodiscard]] QList<WorkflowAgentRow> allAgents() const;
};

} // namespace halvery
