/*
 * Turns the workflow runs carried by chat items into groups of display rows and derives times and
 * short texts from them. split and agent both go through group, which sorts a run's phases and
 * agents by index, assigns agents to their phases and decides whether the run can be stopped.
 * split then places the ended groups before or after the latest top-level prompt. The heading and
 * phase functions work on the built rows alone, with nowMs standing in as the end of whatever
 * still runs. Nothing is kept between calls.
 */
#include "store/subagents/WorkflowRows.h"

#include "store/subagents/RunTexts.h"
#include "store/subagents/SubagentRunText.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <algorithm>

namespace halvery {

double WorkflowPhaseRow::totalUsd() const
{
    double total = 0;
    for (const WorkflowAgentRow &agent : agents)
        total += agent.totalUsd.value_or(0);
    return total;
}

qint64 WorkflowPhaseRow::doneCount() const
{
    return std::count_if(agents.begin(), agents.end(),
        [](const WorkflowAgentRow &agent) { return agent.state == WorkflowAgentState::done; });
}

qint64 WorkflowPhaseRow::runningCount() const
{
    return std::count_if(agents.begin(), agents.end(),
        [](const WorkflowAgentRow &agent) { return agent.state == WorkflowAgentState::running; });
}

QList<WorkflowAgentRow> WorkflowGroup::allAgents() const
{
    QList<WorkflowAgentRow> all;
    for (const WorkflowPhaseRow &phase : phases)
        all += phase.agents;
    all += unphasedAgents;
    return all;
}

namespace WorkflowRows {

namespace {

WorkflowAgentRow row(const QString &taskId, const WorkflowAgent &agent)
{
    WorkflowAgentRow out;
    // Task "t1" with agent "a7" gives "workflow:t1:a7"; without an agent id, index 3 gives
    // "workflow:t1:#3". The "#" marks an id made from an index, and parseAgentUseID rejects those.
    out.id = QStringLiteral("workflow:") + taskId + u':'
        + (agent.agentId ? *agent.agentId : QString(u'#' + QString::number(agent.index)));
    out.label = MarkedText::name(agent.label);
    out.agentType = MarkedText::name(agent.agentType.value_or(QStringLiteral("general-purpose")));
    if (agent.model)
        out.model = MarkedText::name(*agent.model);
    out.state = agent.state;
    out.toolCount = agent.toolCount;
    out.tokens = agent.tokens;
    out.totalUsd = agent.totalUsd;
    out.contextTokens = agent.contextTokens;
    out.startedAt = agent.startedAt;
    out.durationMs = agent.durationMs;
    out.agentId = agent.agentId;
    out.hasTranscript = agent.hasTranscript;
    if (agent.runSummary)
        out.runSummary = RunTexts::markedProse(RunTexts::trimmedOrNone(agent.runSummary->text));
    return out;
}

QString itemRunID(const ChatItem &item)
{
    return item.tool ? item.tool->useId : item.id;
}

} // namespace

WorkflowGroup group(const QString &itemID, const WorkflowRun &run, const QList<BackgroundTask> &background)
{
    // The current phase is the running one with the lowest index, whatever order the run lists
    // them in: with 3 and 1 running, it is 1. With none running, no phase is current.
    std::optional<qint64> current;
    for (const WorkflowPhase &phase : run.phases) {
        if (phase.state == WorkflowPhaseState::running && (!current || phase.index < *current))
            current = phase.index;
    }
    QList<WorkflowAgent> agents = run.agents;
    // Stable, so agents with equal indexes keep the order the run gives them.
    std::stable_sort(
        agents.begin(), agents.end(), [](const WorkflowAgent &a, const WorkflowAgent &b) { return a.index < b.index; });
    QList<WorkflowPhase> phases = run.phases;
    std::stable_sort(
        phases.begin(), phases.end(), [](const WorkflowPhase &a, const WorkflowPhase &b) { return a.index < b.index; });
    // Lets the pass over the agents below tell a listed phase index from an unknown one.
    QSet<qint64> phaseIndexes;
    for (const WorkflowPhase &phase : phases)
        phaseIndexes.insert(phase.index);

    WorkflowGroup out;
    out.id = itemID;
    out.taskId = run.taskId;
    out.name = MarkedText::name(run.name);
    out.state = run.state;
    out.startedAt = run.startedAt;
    out.endedAt = run.endedAt;
    for (const WorkflowPhase &phase : phases) {
        WorkflowPhaseRow p;
        p.id = phase.index;
        p.title = MarkedText::name(phase.title);
        p.state = phase.state;
        p.isCurrent = current && *current == phase.index;
        for (const WorkflowAgent &agent : agents) {
            if (agent.phaseIndex && *agent.phaseIndex == phase.index)
                p.agents.append(row(run.taskId, agent));
        }
        out.phases.append(std::move(p));
    }
    for (const WorkflowAgent &agent : agents) {
        // An agent that names a phase the run doesn't list lands here as well, so it still shows
        // up in the group.
        if (!agent.phaseIndex || !phaseIndexes.contains(*agent.phaseIndex))
            out.unphasedAgents.append(row(run.taskId, agent));
        // Counted in this pass over all agents, so where an agent was placed makes no difference.
        if (agent.state == WorkflowAgentState::running)
            ++out.runningCount;
    }
    // The run's own figure, not a sum over its agents; 0 when it has none.
    out.totalUsd = run.totalUsd.value_or(0);
    if (run.state == WorkflowRunState::running
        && std::any_of(background.begin(), background.end(),
            [&run](const BackgroundTask &task) { return task.taskId == run.taskId; }))
        out.stopTaskID = run.taskId;
    return out;
}

std::optional<qsizetype> latestPromptIndex(const QList<ChatItem> &chat)
{
    // Searched from the end, so the first match is the latest prompt.
    for (qsizetype i = chat.size() - 1; i >= 0; --i) {
        const ChatItem &item = chat.at(i);
        if (item.kind == ChatItemKind::person && !item.parentToolUseId)
            return i;
    }
    return std::nullopt;
}

Split split(const QList<ChatItem> &chat, const QList<BackgroundTask> &background)
{
    const std::optional<qsizetype> prompt = latestPromptIndex(chat);
    const std::optional<double> promptAt = prompt ? std::optional<double>(chat.at(*prompt).at) : std::nullopt;
    struct Earlier
    {
        WorkflowGroup group;
        double endedAt;
        qsizetype position;
    };
    QList<WorkflowGroup> running, recent;
    QList<Earlier> earlier;
    for (qsizetype i = 0; i < chat.size(); ++i) {
        const ChatItem &item = chat.at(i);
        if (!item.workflow)
            continue;
        WorkflowGroup g = group(itemRunID(item), *item.workflow, background);
        // Tested before any time is compared, so a run still going stays current even when it
        // began before the prompt.
        if (g.state == WorkflowRunState::running) {
            running.append(std::move(g));
            continue;
        }
        // With no prompt there is nothing to divide at, so each ended run is recent.
        if (!promptAt) {
            recent.append(std::move(g));
            continue;
        }
        // A run without an end time is placed by its chat item's time. Only an end strictly before
        // the prompt counts as earlier: with the prompt at 5000, 4999 is earlier and 5000 is
        // recent.
        const double end = item.workflow->endedAt.value_or(item.at);
        if (end < *promptAt)
            earlier.append({ std::move(g), end, i });
        else
            recent.append(std::move(g));
    }
    // Latest end first; on equal ends the item later in the chat goes first. Ends of 10, 30 and 30
    // at positions 0, 1 and 2 come out as positions 2, 1, 0.
    std::stable_sort(earlier.begin(), earlier.end(), [](const Earlier &a, const Earlier &b) {
        if (a.endedAt != b.endedAt)
            return a.endedAt > b.endedAt;
        return a.position > b.position;
    });
    Split out;
    out.current = running + recent;
    for (Earlier &e : earlier)
        out.earlier.append(std::move(e.group));
    return out;
}

std::optional<WorkflowAgentRow> agent(
    const QString &taskId, const QString &agentId, const QList<ChatItem> &chat, const QList<BackgroundTask> &background)
{
    for (qsizetype i = chat.size() - 1; i >= 0; --i) {
        const ChatItem &item = chat.at(i);
        if (!item.workflow || item.workflow->taskId != taskId)
            continue;
        const WorkflowGroup g = group(itemRunID(item), *item.workflow, background);
        for (const WorkflowAgentRow &row : g.allAgents()) {
            if (row.agentId && *row.agentId == agentId)
                return row;
        }
        // The latest run with this task id decides alone; an older run with the same id isn't
        // searched when the agent is missing from it.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<AgentUseID> parseAgentUseID(const QString &useID)
{
    static const QString prefix = QStringLiteral("workflow:");
    if (!useID.startsWith(prefix))
        return std::nullopt;
    // The search starts behind the prefix, past its own colon, and stops at the first one:
    // "workflow:t1:a:b" gives task "t1" and agent "a:b".
    const qsizetype colon = useID.indexOf(QLatin1Char(':'), prefix.size());
    if (colon < 0)
        return std::nullopt;
    QString task = useID.mid(prefix.size(), colon - prefix.size());
    QString agentID = useID.mid(colon + 1);
    if (task.isEmpty() || agentID.isEmpty() || agentID.startsWith(QLatin1Char('#')))
        return std::nullopt;
    return AgentUseID { std::move(task), std::move(agentID) };
}

std::optional<QString> headingTime(const WorkflowGroup &group, double nowMs)
{
    double end = 0;
    if (group.state == WorkflowRunState::running)
        end = nowMs;
    else if (group.endedAt)
        end = *group.endedAt;
    else
        return std::nullopt;
    return SubagentRunText::durationText((end - group.startedAt) / 1000);
}

std::optional<QString> headingNote(const WorkflowGroup &group)
{
    if (group.state != WorkflowRunState::running || group.runningCount <= 0)
        return std::nullopt;
    return QString::number(group.runningCount) + QStringLiteral(" running");
}

std::optional<double> phaseSeconds(const WorkflowPhaseRow &phase, double nowMs)
{
    // Agents without a start time are passed over, so the value stays empty when none has one.
    std::optional<double> earliestStart;
    for (const WorkflowAgentRow &agent : phase.agents) {
        if (agent.startedAt && (!earliestStart || *agent.startedAt < *earliestStart))
            earliestStart = agent.startedAt;
    }
    switch (phase.state) {
    case WorkflowPhaseState::pending:
        return std::nullopt;
    case WorkflowPhaseState::running:
        if (!earliestStart)
            return std::nullopt;
        return (nowMs - *earliestStart) / 1000;
    case WorkflowPhaseState::done: {
        std::optional<double> latestEnd, longest;
        for (const WorkflowAgentRow &agent : phase.agents) {
            if (agent.durationMs && (!longest || *agent.durationMs > *longest))
                longest = agent.durationMs;
            // An end can be worked out only for an agent with both times. Starts of 1000 and 3000
            // with durations of 4000 and 5000 end at 5000 and 8000, so the phase took 8000 - 1000,
            // or 7 seconds.
            if (agent.startedAt && agent.durationMs) {
                const double end = *agent.startedAt + *agent.durationMs;
                if (!latestEnd || end > *latestEnd)
                    latestEnd = end;
            }
        }
        if (earliestStart && latestEnd)
            return (*latestEnd - *earliestStart) / 1000;
        // Without a usable span the longest single duration stands in for the phase's time.
        if (longest)
            return *longest / 1000;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

QString phaseStateWord(WorkflowPhaseState state)
{
    switch (state) {
    case WorkflowPhaseState::pending:
        return QStringLiteral("pending");
    case WorkflowPhaseState::running:
        return QStringLiteral("running");
    case WorkflowPhaseState::done:
        return QStringLiteral("done");
    }
    return {};
}

QString phaseProgress(const WorkflowPhaseRow &phase)
{
    if (phase.agents.isEmpty())
        return phaseStateWord(phase.state);
    QStringList parts { QString::number(phase.doneCount()) + u'/' + QString::number(phase.agents.size())
        + QStringLiteral(" done") };
    if (phase.runningCount() > 0)
        parts << QString::number(phase.runningCount()) + QStringLiteral(" running");
    return RunTexts::joined(parts);
}

QString phaseDetail(const WorkflowPhaseRow &phase, double nowMs)
{
    if (phase.agents.isEmpty())
        return phaseStateWord(phase.state);
    QStringList parts { phaseProgress(phase) };
    if (const auto seconds = phaseSeconds(phase, nowMs))
        parts << SubagentRunText::durationText(*seconds);
    const QString cost = RunTexts::costText(phase.totalUsd());
    if (!cost.isEmpty())
        parts << cost;
    return RunTexts::joined(parts);
}

} // namespace WorkflowRows

} // namespace halvery
