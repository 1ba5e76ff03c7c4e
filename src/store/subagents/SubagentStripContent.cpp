/*
 * Orders one session's subagent rows, workflows and scripts into a flat list and answers lookups
 * and keyboard navigation from it. The constructor does the deriving: makeListed() groups and
 * sorts the current parts and ties scripts to agent rows, and the two row-id sets are then filled
 * from that result, so this order has to stay. The queries afterwards read the stored parts or the
 * list and change nothing. Row ids are the link between list, lookups and callbacks, so the id
 * functions must give the same text for the same row each time.
 */
#include "store/subagents/SubagentStripContent.h"

#include "store/subagents/RunTexts.h"
#include "store/subagents/SubagentRunText.h"

#include <QtCore/QSet>

#include <algorithm>
#include <limits>

namespace halvery {

// ------------------------------------------------------------------ rows and entries

bool SubagentStripRow::isActive() const
{
    return halvery::isActive(state);
}

qint64 SubagentStripRow::elapsedSeconds(double nowMs) const
{
    if (!endedAt && !isActive())
        return 0;
    // A known end wins even over an active state. fromWorkflowAgent relies on this for a running
    // agent that has a duration but no start: start 0 and end 65000 give 65 seconds at any
    // `nowMs`.
    const double end = endedAt.value_or(nowMs);
    return std::max<qint64>(0, RunTexts::wholeSeconds((end - startedAt) / 1000));
}

// Fits the agent's optional start and duration into the row's start and end, so that
// elapsedSeconds() needs no case of its own for workflow agents. Where the two give no usable
// span, hasTime is false.
SubagentStripRow SubagentStripRow::fromWorkflowAgent(const WorkflowAgentRow &agent)
{
    SubagentStripRow row;
    row.id = agent.id;
    row.title = agent.label;
    row.agentType = agent.agentType;
    row.model = agent.model;
    row.contextTokens = agent.contextTokens;
    row.agentId = agent.agentId;
    row.costUsd = agent.totalUsd;
    // The switch below folds queued into running, so this flag is what still tells the two apart.
    row.isQueued = agent.state == WorkflowAgentState::queued;
    const double start = agent.startedAt.value_or(0);
    switch (agent.state) {
    case WorkflowAgentState::queued:
        row.state = SubagentState::running;
        row.startedAt = start;
        // The row counts as active, so without this flag a queued agent would appear to run since
        // its start, or since 1970 when it has none.
        row.hasTime = false;
        break;
    case WorkflowAgentState::running:
        row.state = SubagentState::running;
        if (agent.startedAt) {
            row.startedAt = start;
        } else {
            // With the start at 0 the duration itself serves as the end. Without a duration the
            // time would count from 1970, hence hasTime is false then.
            row.startedAt = 0;
            row.endedAt = agent.durationMs;
            row.hasTime = agent.durationMs.has_value();
        }
        break;
    case WorkflowAgentState::done:
    case WorkflowAgentState::failed:
    case WorkflowAgentState::stopped:
        row.state = agent.state == WorkflowAgentState::done
            ? SubagentState::done
            : (agent.state == WorkflowAgentState::failed ? SubagentState::failed : SubagentState::stopped);
        row.startedAt = start;
        // Start 1000 and duration 65000 end at 66000. With no known start the end is off the
        // clock, but the difference is still the duration.
        if (agent.durationMs)
            row.endedAt = start + *agent.durationMs;
        row.hasTime = agent.durationMs.has_value();
        break;
    }
    return row;
}

QString rawValue(ScriptState state)
{
    switch (state) {
    case ScriptState::running:
        return QStringLiteral("running");
    case ScriptState::done:
        return QStringLiteral("done");
    case ScriptState::failed:
        return QStringLiteral("failed");
    case ScriptState::stopped:
        return QStringLiteral("stopped");
    case ScriptState::ended:
        return QStringLiteral("ended");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

// Inverts rawValue() by trying each state, so the two cannot drift apart in spelling. A new state
// must join the list here or its text gives none; the match is case-sensitive.
std::optional<ScriptState> scriptState(const QString &raw)
{
    for (ScriptState state :
        { ScriptState::running, ScriptState::done, ScriptState::failed, ScriptState::stopped, ScriptState::ended }) {
        if (rawValue(state) == raw)
            return state;
    }
    return std::nullopt;
}

size_t qHash(ScriptState state, size_t seed) noexcept
{
    // Equal states have equal text and therefore equal hashes.
    return ::qHash(rawValue(state), seed);
}

QString workflowRowID(const WorkflowGroup &group)
{
    return QStringLiteral("workflowrun:") + group.taskId;
}

// Task "t1" with phase 2 gives "workflowphase:t1:2". The task id keeps equally numbered phases of
// two workflows apart.
QString phaseRowID(const WorkflowGroup &group, const WorkflowPhaseRow &phase)
{
    return QStringLiteral("workflowphase:") + group.taskId + u':' + QString::number(phase.id);
}

QString StripListEntry::id() const
{
    if (const WorkflowGroup *group = workflow())
        return workflowRowID(*group);
    if (const SubagentStripRow *row = agent())
        return row->id;
    // The two other kinds are ruled out above; std::get would throw on a value that is no script.
    return std::get<ScriptStripRow>(value).id();
}

// ------------------------------------------------------------------ content

SubagentStripContent::SubagentStripContent(Parts parts)
    : m_parts(std::move(parts))
{
    // Has to come before the loops below: the scripts get their parentRowID in this call, and only
    // on the copies in the list.
    m_listed = makeListed();
    // A row opens by default while it is active or a script under it runs.
    QSet<QString> seen;
    seen.reserve(m_parts.shown.size() + m_parts.earlier.size());
    for (const QList<SubagentStripRow> *rows : { &m_parts.shown, &m_parts.earlier }) {
        for (const SubagentStripRow &row : *rows) {
            // The first row with an id decides, and `shown` is read before `earlier`: a finished
            // shown row is not opened by an active earlier row with the same id.
            if (seen.contains(row.id))
                continue;
            seen.insert(row.id);
            if (row.isActive())
                m_opensByDefault.insert(row.id);
        }
    }
    for (const StripListEntry &entry : std::as_const(m_listed)) {
        const ScriptStripRow *script = entry.script();
        if (script && script->parentRowID)
            m_withScripts.insert(*script->parentRowID);
        if (script && script->state == ScriptState::running && script->parentRowID)
            m_opensByDefault.insert(*script->parentRowID);
    }
}

// Sorts index ranges instead of rows, then flattens them. Top-level A (start 10) with nested A1
// (12), then B (30) and a workflow (20) form three groups and list as A, A1, workflow, B.
QList<StripListEntry> SubagentStripContent::makeListed() const
{
    // A group is a top-level row with the rows nested under it (a stretch of `shown`) and
    // the scripts placed under them, a workflow, or a script of its own; groups are
    // ordered by their start, and entries are made once, when the order is known.
    struct Group
    {
        double start = 0;
        qsizetype firstRow = 0;
        qsizetype rowCount = 0;
        qsizetype workflow = -1; // in `workflows`
        QList<ScriptStripRow> scripts;
    };
    QList<Group> groups;
    groups.reserve(m_parts.shown.size() + m_parts.workflows.size() + m_parts.scripts.size());
    // The row index is needed only to find a script's parent, so it is left empty when no script
    // names one.
    const bool placesScripts = std::any_of(m_parts.scripts.cbegin(), m_parts.scripts.cend(),
        [](const ScriptStripRow &script) { return script.parentTaskId.has_value(); });
    QHash<QString, qsizetype> groupOfRow;
    for (qsizetype i = 0; i < m_parts.shown.size(); ++i) {
        const SubagentStripRow &row = m_parts.shown.at(i);
        // A nested row joins the group before it and its own start plays no part in the order. One
        // that comes first of all opens a group, as there is none to join.
        if (row.depth > 0 && !groups.isEmpty())
            ++groups.last().rowCount;
        else
            groups.append({ row.startedAt, i, 1, -1, {} });
        if (placesScripts)
            groupOfRow.insert(row.id, groups.size() - 1);
    }
    for (qsizetype i = 0; i < m_parts.workflows.size(); ++i)
        groups.append({ m_parts.workflows.at(i).startedAt, 0, 0, i, {} });
    // Taken by value because the copy is altered and moved from; the scripts in m_parts stay as
    // they were given.
    for (ScriptStripRow script : m_parts.scripts) {
        std::optional<QString> parentRow;
        if (script.parentTaskId) {
            const auto it = m_parts.agentTaskRows.constFind(*script.parentTaskId);
            if (it != m_parts.agentTaskRows.cend())
                parentRow = *it;
        }
        const auto group = parentRow ? groupOfRow.constFind(*parentRow) : groupOfRow.cend();
        if (group != groupOfRow.cend()) {
            script.parentRowID = parentRow;
            script.depth = 1;
            groups[*group].scripts.append(std::move(script));
            continue;
        }
        // The parent's row may be known yet not be among `shown`. The script then stands alone,
        // but keeps the id, so navigableIDs() still asks whether that row is open.
        script.parentRowID = parentRow;
        // A script without a start sorts behind everything that has one. The value is read before
        // the script is moved from on the next line.
        const double start = script.startedAt.value_or(std::numeric_limits<double>::infinity());
        groups.append({ start, 0, 0, -1, { std::move(script) } });
    }
    // Stable, so at equal starts rows come before workflows and workflows before scripts that
    // stand alone, the order in which the groups were added.
    std::stable_sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) { return a.start < b.start; });
    QList<StripListEntry> listed;
    listed.reserve(m_parts.shown.size() + m_parts.workflows.size() + m_parts.scripts.size());
    for (Group &group : groups) {
        for (qsizetype i = group.firstRow; i < group.firstRow + group.rowCount; ++i)
            listed.append({ m_parts.shown.at(i) });
        if (group.workflow >= 0)
            listed.append({ m_parts.workflows.at(group.workflow) });
        // Scripts follow the whole group, after the nested rows too, in the order of `scripts` and
        // not by their own start.
        for (ScriptStripRow &script : group.scripts)
            listed.append({ std::move(script) });
    }
    return listed;
}

bool SubagentStripContent::isEmpty() const
{
    return m_parts.shown.isEmpty() && m_parts.earlier.isEmpty() && m_parts.scripts.isEmpty()
        && m_parts.earlierScripts.isEmpty() && m_parts.workflows.isEmpty() && m_parts.earlierWorkflows.isEmpty();
}

// Earlier rows are checked as well, since an active run nested under a finished one is sorted with
// its root. Any entry in `scripts` counts without a look at its state.
bool SubagentStripContent::hasRunning() const
{
    const auto active = [](const SubagentStripRow &row) { return row.isActive(); };
    return std::any_of(m_parts.shown.begin(), m_parts.shown.end(), active)
        || std::any_of(m_parts.earlier.begin(), m_parts.earlier.end(), active) || !m_parts.scripts.isEmpty()
        || std::any_of(m_parts.workflows.begin(), m_parts.workflows.end(),
            [](const WorkflowGroup &group) { return group.state == WorkflowRunState::running; });
}

qsizetype SubagentStripContent::earlierCount() const
{
    return m_parts.earlier.size() + m_parts.earlierScripts.size() + m_parts.earlierWorkflows.size();
}

// The result starts with "heading" even for empty content. The callbacks that are reached must be
// set, as calling an empty std::function throws.
QStringList SubagentStripContent::navigableIDs(bool isEarlierOpen, const PhaseOpen &isPhaseOpen,
    const WorkflowOpen &isWorkflowOpen, const AgentOpen &isAgentOpen) const
{
    QStringList ids { QStringLiteral("heading") };
    QSet<QString> workflowsListed;
    const auto addWorkflow = [&](const WorkflowGroup &group) {
        ids << workflowRowID(group);
        if (!isWorkflowOpen(group))
            return;
        for (const WorkflowPhaseRow &phase : group.phases) {
            // A phase without agents is no stop, and an agent is one only when it has a
            // transcript.
            if (phase.agents.isEmpty())
                continue;
            ids << phaseRowID(group, phase);
            if (!isPhaseOpen(group, phase))
                continue;
            for (const WorkflowAgentRow &agent : phase.agents) {
                if (agent.hasTranscript)
                    ids << agent.id;
            }
        }
        // Agents outside a phase depend on the workflow being open and on no phase.
        for (const WorkflowAgentRow &agent : group.unphasedAgents) {
            if (agent.hasTranscript)
                ids << agent.id;
        }
    };
    for (const StripListEntry &entry : m_listed) {
        if (const WorkflowGroup *group = entry.workflow()) {
            const QString id = workflowRowID(*group);
            if (workflowsListed.contains(id))
                continue;
            workflowsListed.insert(id);
            addWorkflow(*group);
        } else if (const SubagentStripRow *row = entry.agent()) {
            ids << row->id;
        } else if (const ScriptStripRow *script = entry.script()) {
            // A script with a parent row is a stop only while that row is open; one without a
            // parent always is.
            if (!script->parentRowID || isAgentOpen(*script->parentRowID))
                ids << script->id();
        }
    }
    if (earlierCount() > 0) {
        ids << QStringLiteral("earlier");
        // The "earlier" stop itself stays while the part is closed, so the keyboard can reach it
        // to open it.
        if (isEarlierOpen) {
            for (const SubagentStripRow &row : m_parts.earlier)
                ids << row.id;
            for (const ScriptStripRow &script : m_parts.earlierScripts)
                ids << script.id();
            for (const WorkflowGroup &group : m_parts.earlierWorkflows)
                addWorkflow(group);
        }
    }
    return ids;
}

bool SubagentStripContent::agentOpensByDefault(const QString &rowID) const
{
    return m_opensByDefault.contains(rowID);
}

// Reads the flat list because the scripts in m_parts do not carry the parent found by
// makeListed(). An empty parentRowID equals no string, so scripts without a parent never match.
QList<ScriptStripRow> SubagentStripContent::scriptsUnder(const QString &rowID) const
{
    QList<ScriptStripRow> out;
    for (const StripListEntry &entry : m_listed) {
        if (const ScriptStripRow *script = entry.script(); script && script->parentRowID == rowID)
            out.append(*script);
    }
    return out;
}

// Returns a copy from m_parts, without the parentRowID and depth that makeListed() sets on its own
// copies. Running scripts are searched before ended ones.
std::optional<ScriptStripRow> SubagentStripContent::script(const QString &rowID) const
{
    for (const QList<ScriptStripRow> *list : { &m_parts.scripts, &m_parts.earlierScripts }) {
        for (const ScriptStripRow &script : *list) {
            if (script.id() == rowID)
                return script;
        }
    }
    return std::nullopt;
}

// Current workflows are searched first and win over an earlier one with the same id.
std::optional<WorkflowGroup> SubagentStripContent::workflow(const QString &rowID) const
{
    for (const QList<WorkflowGroup> *list : { &m_parts.workflows, &m_parts.earlierWorkflows }) {
        for (const WorkflowGroup &group : *list) {
            if (workflowRowID(group) == rowID)
                return group;
        }
    }
    return std::nullopt;
}

// Builds each phase's id and compares it whole, so a colon within a task id needs no parsing.
std::optional<SubagentStripContent::PhaseRef> SubagentStripContent::phase(const QString &rowID) const
{
    for (const QList<WorkflowGroup> *list : { &m_parts.workflows, &m_parts.earlierWorkflows }) {
        for (const WorkflowGroup &group : *list) {
            for (const WorkflowPhaseRow &phase : group.phases) {
                if (phaseRowID(group, phase) == rowID)
                    return PhaseRef { group, phase };
            }
        }
    }
    return std::nullopt;
}

// An agent listed outside the phases gives none, even when its workflow is known.
std::optional<SubagentStripContent::PhaseRef> SubagentStripContent::phaseContaining(const QString &agentRowID) const
{
    for (const QList<WorkflowGroup> *list : { &m_parts.workflows, &m_parts.earlierWorkflows }) {
        for (const WorkflowGroup &group : *list) {
            for (const WorkflowPhaseRow &phase : group.phases) {
                for (const WorkflowAgentRow &agent : phase.agents) {
                    if (agent.id == agentRowID)
                        return PhaseRef { group, phase };
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace halvery
