#include "store/subagents/StopConfirmation.h"

namespace halvery {

std::optional<StopConfirmation> StopConfirmation::script(const ScriptStripRow &row, const QString &sessionID)
{
    if (row.state != ScriptState::running)
        return std::nullopt;
    return StopConfirmation { sessionID, row.taskId, QStringLiteral("Stop script \"") + row.description + QStringLiteral("\"?"),
        QStringLiteral("The script stops now; its output so far stays in the chat.") };
}

QString StopConfirmation::workflowMessage(qint64 runningAgents)
{
    if (runningAgents < 1)
        return QStringLiteral("No agent is running in it.");
    if (runningAgents == 1)
        return QStringLiteral("Its 1 running agent stops too.");
    return QStringLiteral("Its ") + QString::number(runningAgents) + QStringLiteral(" running agents stop too.");
}

std::optional<StopConfirmation> StopConfirmation::workflow(const WorkflowGroup &group, const QString &sessionID)
{
    if (!group.stopTaskID)
        return std::nullopt;
    return StopConfirmation { sessionID, *group.stopTaskID, QStringLiteral("Stop workflow ") + group.name + u'?',
        workflowMessage(group.runningCount) };
}

std::optional<StopConfirmation> StopConfirmation::agent(
    const QString &agentType, const QString &title, const std::optional<QString> &stopTaskID, const QString &sessionID)
{
    if (!stopTaskID)
        return std::nullopt;
    return StopConfirmation { sessionID, *stopTaskID,
        QStringLiteral("Stop agent ") + agentType + QStringLiteral(" \"") + title + QStringLiteral("\"?"),
        QStringLiteral("The agent stops now and does not finish its task.") };
}

std::optional<QString> trimmedOrNil(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace halvery
