#pragma once

// A stop the user must confirm before it goes to the server: which session
// and task, and the alert's title and message for a script, a workflow or an
// agent. Made by the strip's and the run panel's stop buttons, kept as the
// window's pending stop, sent only from the alert's "Stop".

#include "net/text/MarkedText.h"
#include "store/subagents/ScriptStripRow.h"
#include "store/subagents/WorkflowGroup.h"

#include <QtCore/QString>

#include <optional>

namespace halvery {

struct StopConfirmation
{
    QString sessionID;
    QString taskId;
    MarkedText title; // names the script, workflow or agent as the server does, marked
    QString message;

    bool operator==(const StopConfirmation &) const = default;

    // A running script: `Stop script "<description>"?`; none otherwise.
    [[nodiscard]] static std::optional<StopConfirmation> script(const ScriptStripRow &row, const QString &sessionID);
    // A workflow with a stop task: "Stop workflow <name>?" and its running agents; none without one.
    [[nodiscard]] static std::optional<StopConfirmation> workflow(const WorkflowGroup &group, const QString &sessionID);
    // An agent with a stop task: `Stop agent <type> "<title>"?`; none without one.
    [[nodiscard]] static std::optional<StopConfirmation> agent(const MarkedText &agentType, const MarkedText &title,
        const std::optional<QString> &stopTaskID, const QString &sessionID);
    // "No agent is running in it.", "Its 1 running agent stops too.", "Its 3 running agents stop too."
    [[nodiscard]] static QString workflowMessage(qint64 runningAgents);
};

// The text without white space and line breaks at either end; none when nothing remains.
[[nodiscard]] std::optional<QString> trimmedOrNil(const QString &text);

} // namespace halvery
