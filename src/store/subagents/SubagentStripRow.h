#pragma once

// One subagent run as the strip lists it: a run of the session's chat, or a
// workflow agent shown the same way.

#include "store/subagents/WorkflowGroup.h"
#include "wire/chat/SubagentRun.h"

#include <QtCore/QString>

#include <optional>

namespace halvery {

struct SubagentStripRow
{
    QString id; // the run's tool-use id; a workflow agent's row id
    MarkedText title; // the run's description, else the item's text
    MarkedText agentType;
    std::optional<MarkedText> model;
    SubagentState state = SubagentState::running;
    bool showsBackground = false; // the "background" note: still going after its turn
    double startedAt = 0; // ms since 1970
    std::optional<double> endedAt;
    std::optional<qint64> contextTokens;
    std::optional<double> costUsd;
    qint64 depth = 0; // 0 for a top-level run, one more per enclosing run
    std::optional<QString> agentId;
    std::optional<QString> transcriptPath;
    std::optional<QString> stopTaskID; // the background task a stop names; active runs only
    bool isBackground = false;
    bool hasTime = true;
    bool isQueued = false; // only workflow agents wait to start

    bool operator==(const SubagentStripRow &) const = default;

    [[nodiscard]] bool isActive() const;
    // Whole seconds from the start to the end (or `nowMs` while active), 0
    // when negative, for a finished row without an end, or for times that make
    // no number.
    [[nodiscard]] qint64 elapsedSeconds(double nowMs) const;

    // A workflow agent as a row.
    [[nodiscard]] static SubagentStripRow fromWorkflowAgent(const WorkflowAgentRow &agent);
};

} // namespace halvery
