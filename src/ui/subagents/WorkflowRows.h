#pragma once

// Rows of workflow runs: recognising a workflow agent's tool-use id.

#include <QtCore/QString>

#include <optional>

namespace halvery::WorkflowRows {

struct AgentUseID
{
    QString taskID;
    QString agentID;
    bool operator==(const AgentUseID &) const = default;
};

// "workflow:" task id ":" agent id, both non-empty and the agent id not
// starting with "#"; none otherwise.
[[nodiscard]] std::optional<AgentUseID> parseAgentUseID(const QString &useID);

} // namespace halvery::WorkflowRows
