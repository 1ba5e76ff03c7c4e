/*
 * Splits an agent's use id into task id and agent id, or gives nothing if the form is wrong.
 */
#include "ui/subagents/WorkflowRows.h"

namespace halvery::WorkflowRows {

std::optional<AgentUseID> parseAgentUseID(const QString &useID)
{
    static const QString prefix = QStringLiteral("workflow:");
    if (!useID.startsWith(prefix))
        return std::nullopt;
    // The first colon after the prefix splits, so "workflow:t1:a:b" gives "t1" and "a:b".
    const qsizetype colon = useID.indexOf(QLatin1Char(':'), prefix.size());
    if (colon < 0)
        return std::nullopt;
    QString task = useID.mid(prefix.size(), colon - prefix.size());
    QString agent = useID.mid(colon + 1);
    if (task.isEmpty() || agent.isEmpty() || agent.startsWith(QLatin1Char('#')))
        return std::nullopt;
    return AgentUseID { std::move(task), std::move(agent) };
}

} // namespace halvery::WorkflowRows
