#pragma once

// Workflow runs of a session's chat as groups of phase and agent rows: which
// phase is current, which agents belong to which phase, which runs belong to
// the current turn, and the short texts of headings and phase headers. Pure
// functions; the current time (`nowMs`, ms since 1970) comes in.

#include "store/subagents/WorkflowGroup.h"
#include "wire/chat/ChatItem.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery::WorkflowRows {

struct Split
{
    QList<WorkflowGroup> current; // running ones first, then the rest, each in chat order
    QList<WorkflowGroup> earlier; // ended before the latest prompt, latest end first

    bool operator==(const Split &) const = default;
};

struct AgentUseID
{
    QString taskID;
    QString agentID;
    bool operator==(const AgentUseID &) const = default;
};

// Every workflow run of the chat as a group, divided at the latest top-level prompt.
[[nodiscard]] Split split(const QList<ChatItem> &chat, const QList<BackgroundTask> &background);

// The row of one agent of the latest run with that task id; none without one.
[[nodiscard]] std::optional<WorkflowAgentRow> agent(
    const QString &taskId, const QString &agentId, const QList<ChatItem> &chat, const QList<BackgroundTask> &background);

// The group of one chat item's run (`itemID` as WorkflowGroup::id).
[[nodiscard]] WorkflowGroup group(const QString &itemID, const WorkflowRun &run, const QList<BackgroundTask> &background);

// "workflow:" task id ":" agent id, both non-empty and the agent id not
// starting with "#"; none otherwise.
[[nodiscard]] std::optional<AgentUseID> parseAgentUseID(const QString &useID);

// The run's elapsed (running) or total time; none for a finished run without an end.
[[nodiscard]] std::optional<QString> headingTime(const WorkflowGroup &group, double nowMs);
// "3 running" while the run runs with running agents; none otherwise.
[[nodiscard]] std::optional<QString> headingNote(const WorkflowGroup &group);
// The phase's elapsed or total time in seconds; none for a pending phase or without times.
[[nodiscard]] std::optional<double> phaseSeconds(const WorkflowPhaseRow &phase, double nowMs);
// "2/5 done", "2/5 done · 1 running", or the state word of a phase without agents.
[[nodiscard]] QString phaseProgress(const WorkflowPhaseRow &phase);
// The progress, the time and the cost of a phase in one line.
[[nodiscard]] QString phaseDetail(const WorkflowPhaseRow &phase, double nowMs);

// "pending", "running", "done".
[[nodiscard]] QString phaseStateWord(WorkflowPhaseState state);

// The index of the latest top-level prompt (the last person item outside any
// subagent); none when there is none.
[[nodiscard]] std::optional<qsizetype> latestPromptIndex(const QList<ChatItem> &chat);

} // namespace halvery::WorkflowRows
