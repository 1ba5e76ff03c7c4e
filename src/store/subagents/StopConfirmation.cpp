/*
 * Builds the question to confirm before a script, workflow or agent is stopped. Each factory
 * returns none when there is nothing to stop, which a script tells by its state and the other two
 * by a missing stop task id. The caller can therefore take an empty result as no question to ask.
 */
#include "store/subagents/StopConfirmation.h"

namespace halvery {

std::optional<StopConfirmation> StopConfirmation::script(const ScriptStripRow &row, const QString &sessionID)
{
    if (row.state != ScriptState::running)
        return std::nullopt;
    return StopConfirmation { sessionID, row.taskId, u"Stop script \"" + row.description + u"\"?",
        QStringLiteral("The script stops now; its output so far stays in the chat.") };
}

QString StopConfirmation::workflowMessage(qint64 runningAgents)
{
    // Also covers a negative count, so the plural form below starts at 2.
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
    // The stop task alone decides whether there is a confirmation; a group with no running agent
    // still gets one, and the count only changes its message.
    return StopConfirmation { sessionID, *group.stopTaskID, u"Stop workflow " + group.name + u"?",
        workflowMessage(group.runningCount) };
}

std::optional<StopConfirmation> StopConfirmation::agent(const MarkedText &agentType, const MarkedText &title,
    const std::optional<QString> &stopTaskID, const QString &sessionID)
{
    if (!stopTaskID)
        return std::nullopt;
    return StopConfirmation { sessionID, *stopTaskID, u"Stop agent " + agentType + u" \"" + title + u"\"?",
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
