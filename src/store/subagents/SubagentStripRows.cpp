/*
 * Builds the strip's content from a session's chat and background tasks. For a session that is not
 * live, rows() first marks open runs as stopped and drops the background tasks, so nothing appears
 * to run. Workflows are split off next, because their task ids must be known before the scripts
 * are collected; then Builder nests and orders the subagent runs. Builder and the script pass hold
 * pointers into the chat list, which must stay unchanged until they finish. foldedSummary() works
 * on finished content and counts it into one short text.
 */
#include "store/subagents/SubagentStripRows.h"

#include "store/session/BashCommandLine.h"
#include "store/subagents/RunTexts.h"
#include "store/subagents/SubagentRunText.h"
#include "store/subagents/WorkflowRows.h"

#include <QtCore/QSet>

#include <algorithm>

namespace halvery::SubagentStripRows {

namespace {

// A chat item with a subagent run and a tool call. The pointers borrow from the chat list and are
// set for each entry Builder makes; `position` is the item's index in the chat and breaks ties in
// the order.
struct Entry
{
    const ChatItem *item = nullptr;
    const SubagentRun *run = nullptr;
    QString useID;
    qsizetype position = 0;

    // A finished run without an end counts as ended at the time of its chat item.
    [[nodiscard]] double endTime() const { return run->endedAt.value_or(item->at); }
};

// Which runs are current and how they nest, over the chat's entries.
class Builder
{
public:
    // Keeps references to the input and the background list, so both must outlive the builder.
    // Items without a tool call are passed over, as the call's id becomes the row id and the key
    // for nesting.
    Builder(const QList<ChatItem> &chat, const Input &input, const QList<BackgroundTask> &background)
        : m_input(input)
        , m_background(background)
    {
        for (qsizetype i = 0; i < chat.size(); ++i) {
            const ChatItem &item = chat.at(i);
            if (item.subagent && item.tool)
                m_entries.append({ &item, &*item.subagent, item.tool->useId, i });
        }
        // Without a prompt m_promptAt stays empty, and build() then treats every top-level run as
        // current.
        if (const auto prompt = WorkflowRows::latestPromptIndex(chat))
            m_promptAt = chat.at(*prompt).at;
    }

    void build(QList<SubagentStripRow> &shown, QList<SubagentStripRow> &earlier)
    {
        if (m_entries.isEmpty())
            return;
        QList<qsizetype> topLevel;
        topLevel.reserve(m_entries.size());
        // Without a run that names a parent, every run is top-level and nothing nests.
        const bool nests = std::any_of(m_entries.cbegin(), m_entries.cend(),
            [](const Entry &entry) { return entry.item->parentToolUseId.has_value(); });
        if (nests) {
            for (qsizetype e = 0; e < m_entries.size(); ++e) {
                // If a use id occurs twice, the first entry stands for it when rootCycles() climbs
                // to a parent.
                if (!m_firstWithUseID.contains(m_entries[e].useID))
                    m_firstWithUseID.insert(m_entries[e].useID, e);
            }
            for (qsizetype e = 0; e < m_entries.size(); ++e) {
                const std::optional<QString> &parent = m_entries[e].item->parentToolUseId;
                // A run whose parent is not among the entries becomes top-level; otherwise it
                // would hang under nothing and vanish.
                if (parent && m_firstWithUseID.contains(*parent))
                    m_children[*parent].append(e);
                else
                    topLevel.append(e);
            }
            // Must come before the split below, which starts from the top-level runs alone: a ring
            // without a root would land in neither list.
            rootCycles(topLevel);
        } else {
            for (qsizetype e = 0; e < m_entries.size(); ++e)
                topLevel.append(e);
        }

        QList<qsizetype> current, past;
        current.reserve(topLevel.size());
        for (qsizetype e : topLevel) {
            const Entry &entry = m_entries[e];
            // Only the top-level run is tested and its descendants go with it, so a finished child
            // stays beside its active parent. With the prompt at 5000 an end at 4999 is past,
            // while one at exactly 5000 is current.
            const bool isCurrent = isActive(entry.run->state) || !m_promptAt || !(entry.endTime() < *m_promptAt);
            (isCurrent ? current : past).append(e);
        }
        shown.reserve(m_entries.size());
        for (qsizetype e : ordered(current))
            appendWithDescendants(shown, e);
        for (qsizetype e : ordered(past))
            appendWithDescendants(earlier, e);
    }

private:
    // Runs whose parents point at each other in a ring reach no top-level run.
    // Each such ring is rooted at its member that comes first in the chat.
    void rootCycles(QList<qsizetype> &topLevel)
    {
        QList<bool> reached(m_entries.size(), false);
        // Marks everything below a root. The explicit stack avoids deep recursion, and the check
        // on `reached` ends the walk inside a ring.
        const auto reach = [&](qsizetype root) {
            QList<qsizetype> stack { root };
            reached[root] = true;
            while (!stack.isEmpty()) {
                const qsizetype e = stack.takeLast();
                for (qsizetype child : m_children.value(m_entries[e].useID)) {
                    if (!reached[child]) {
                        reached[child] = true;
                        stack.append(child);
                    }
                }
            }
        };
        for (qsizetype e : topLevel)
            reach(e);
        for (qsizetype e = 0; e < m_entries.size(); ++e) {
            if (reached[e])
                continue;
            // Up the parents until one repeats: the repeating stretch is the ring.
            QList<qsizetype> path;
            QSet<qsizetype> seen;
            qsizetype at = e;
            while (!seen.contains(at)) {
                seen.insert(at);
                path.append(at);
                // An unreached entry has a parent among the entries, or it would be top-level, so
                // both the optional and the lookup hold a value. The climb stays among finitely
                // many entries and must repeat.
                at = m_firstWithUseID.value(*m_entries[at].item->parentToolUseId);
            }
            // Entries before the repeat merely lead into the ring. If 4 points to 2, 2 to 3 and 3
            // to 2, the path is 4, 2, 3 and repeats at 2; the ring is 2 and 3, and its root is 2.
            const qsizetype ringStart = path.indexOf(at);
            const qsizetype root = *std::min_element(path.begin() + ringStart, path.end());
            topLevel.append(root);
            // Marks the rest of the ring and what hangs on it, so later turns of the loop do not
            // root the same ring again.
            reach(root);
        }
    }

    // Active runs first by start, then finished ones, latest end first.
    QList<qsizetype> ordered(QList<qsizetype> list) const
    {
        const auto rank = [this](qsizetype a, qsizetype b) {
            const Entry &x = m_entries[a];
            const Entry &y = m_entries[b];
            const bool xActive = isActive(x.run->state), yActive = isActive(y.run->state);
            if (xActive != yActive)
                return xActive;
            if (xActive) {
                if (x.run->startedAt != y.run->startedAt)
                    return x.run->startedAt < y.run->startedAt;
                // Positions differ between entries, so ties in time still give a fixed order: chat
                // order for active runs, the reverse for finished ones.
                return x.position < y.position;
            }
            if (x.endTime() != y.endTime())
                return x.endTime() > y.endTime();
            return x.position > y.position;
        };
        std::stable_sort(list.begin(), list.end(), rank);
        return list;
    }

    SubagentStripRow row(const Entry &entry, qint64 depth) const
    {
        const SubagentRun &run = *entry.run;
        SubagentStripRow out;
        out.id = entry.useID;
        out.title = MarkedText::name(run.description.isEmpty() ? entry.item->text : run.description);
        out.agentType = MarkedText::name(run.agentType);
        if (run.model)
            out.model = MarkedText::name(*run.model);
        out.state = run.state;
        out.startedAt = run.startedAt;
        out.endedAt = run.endedAt;
        out.contextTokens = run.contextTokens;
        out.agentId = run.agentId;
        out.transcriptPath = run.transcriptPath;
        out.isBackground = run.isBackground;
        out.costUsd = run.totalUsd;
        out.depth = depth;
        // A finished run gets no stop target, even if a background task still names its call.
        if (isActive(run.state))
            out.stopTaskID = stopTaskID(entry.useID, m_background);
        // The note marks a run that outlasts its turn: the session is idle, or the run began
        // before the latest prompt. In a working session with the prompt at 5000, a start at 3000
        // gets the note and one at 6000 does not.
        out.showsBackground = run.isBackground && run.state == SubagentState::running
            && (!m_input.sessionIsWorking || (m_promptAt && run.startedAt < *m_promptAt));
        return out;
    }

    void appendWithDescendants(QList<SubagentStripRow> &rows, qsizetype top)
    {
        // With no children at all the path and the sorting are not needed.
        if (m_children.isEmpty()) {
            rows.append(row(m_entries[top], 0));
            return;
        }
        QStringList path { m_entries[top].useID };
        appendWithDescendants(rows, top, 0, path);
    }

    // Depth first, each row before its children, which is the order makeListed() relies on to keep
    // nested rows with their top-level row. `path` holds the use ids from the root down to this
    // entry.
    void appendWithDescendants(QList<SubagentStripRow> &rows, qsizetype e, qint64 depth, QStringList &path)
    {
        const Entry &entry = m_entries[e];
        rows.append(row(entry, depth));
        // A copy, so sorting it leaves m_children alone. Children were added in chat order, and
        // the stable sort keeps that for equal starts.
        QList<qsizetype> children = m_children.value(entry.useID);
        std::stable_sort(children.begin(), children.end(),
            [this](qsizetype a, qsizetype b) { return m_entries[a].run->startedAt < m_entries[b].run->startedAt; });
        for (qsizetype child : children) {
            const QString &useID = m_entries[child].useID;
            // In a ring the last member has an ancestor as its child; following it would recurse
            // without end.
            if (path.contains(useID))
                continue;
            path.append(useID);
            appendWithDescendants(rows, child, depth + 1, path);
            // Taken off again so that the next sibling is checked against its own ancestors only.
            path.removeLast();
        }
    }

    const Input &m_input;
    const QList<BackgroundTask> &m_background;
    // In chat order. An entry's index here stands for it in the lists, maps and sorts of this
    // class, so nothing may be inserted or moved after the constructor.
    QList<Entry> m_entries;
    std::optional<double> m_promptAt;
    QHash<QString, qsizetype> m_firstWithUseID;
    // Entry indices by the parent's use id. Stays empty when no run names a known parent.
    QHash<QString, QList<qsizetype>> m_children;
};

// Accepts null, for a task with no chat item. Only a Bash call has a command to show.
std::optional<QString> scriptCommand(const ChatItem *item)
{
    if (!item || !item->tool || item->tool->name != QLatin1String("Bash"))
        return std::nullopt;
    return BashCommandLine::command(item->tool->input, item->text);
}

std::optional<MarkedText> scriptSummary(const ChatItem *item)
{
    if (!item || !item->script || !item->script->runSummary)
        return std::nullopt;
    return RunTexts::markedProse(RunTexts::trimmedOrNone(item->script->runSummary->text));
}

// For scripts that are not in the background list. If the chat still has one running or waiting,
// its outcome is unknown, so it reads as ended and not as done.
ScriptState endedState(SubagentState state)
{
    switch (state) {
    case SubagentState::running:
    case SubagentState::waiting:
        return ScriptState::ended;
    case SubagentState::done:
        return ScriptState::done;
    case SubagentState::failed:
        return ScriptState::failed;
    case SubagentState::stopped:
        return ScriptState::stopped;
    }
    return ScriptState::ended;
}

// Two passes: background tasks give the running rows, then the chat gives the ended ones for task
// ids not yet used. With an empty background list, as for a session that is not live, every script
// in the chat counts as ended.
void scriptRows(const QList<ChatItem> &chat, const QList<BackgroundTask> &background, const QSet<QString> &excluded,
    bool sessionIsLive, QList<ScriptStripRow> &running, QList<ScriptStripRow> &ended)
{
    // The latest item of each script task, and of each tool call (indexed only when a
    // task has no script item).
    QHash<QString, const ChatItem *> lastOfTask, lastOfCall;
    for (const ChatItem &item : chat) {
        if (item.script)
            lastOfTask.insert(item.script->taskId, &item);
    }
    // The index over tool calls is built on first use and kept; `indexed` lives in the lambda,
    // which is why it is mutable. An unknown id gives null.
    auto lastItemOfCall = [&chat, &lastOfCall, indexed = false](const QString &useID) mutable {
        if (!indexed) {
            for (const ChatItem &item : chat) {
                if (item.tool)
                    lastOfCall.insert(item.tool->useId, &item);
            }
            indexed = true;
        }
        return lastOfCall.value(useID);
    };
    QSet<QString> runningIDs;
    for (const BackgroundTask &task : background) {
        // Excluded ids belong to workflows, which have rows of their own.
        if (task.kind != BackgroundTaskKind::script || excluded.contains(task.taskId))
            continue;
        const ChatItem *start = lastOfTask.value(task.taskId);
        if (!start && task.toolUseId)
            start = lastItemOfCall(*task.toolUseId);
        ScriptStripRow row;
        row.taskId = task.taskId;
        // The task's own description comes first, then the text of its chat item, and with neither
        // it is empty.
        row.description
            = MarkedText::name(!task.description.isEmpty() ? task.description : (start ? start->text : QString()));
        row.toolUseId = task.toolUseId;
        if (!row.toolUseId && start && start->tool)
            row.toolUseId = start->tool->useId;
        row.startedAt = task.startedAt;
        row.state = ScriptState::running;
        row.parentTaskId = task.parentTaskId;
        row.command = scriptCommand(start);
        row.summary = scriptSummary(start);
        // Keeps the second pass from listing the same task as ended.
        runningIDs.insert(task.taskId);
        running.append(std::move(row));
    }
    QSet<QString> taken;
    // From the end, so the first item met for a task is its latest and the list comes out newest
    // first. With items 2 and 7 for one task, 7 makes the row and 2 is skipped through `taken`.
    for (qsizetype i = chat.size() - 1; i >= 0; --i) {
        const ChatItem &item = chat.at(i);
        if (!item.script)
            continue;
        const ScriptRun &run = *item.script;
        if (runningIDs.contains(run.taskId) || excluded.contains(run.taskId) || taken.contains(run.taskId))
            continue;
        taken.insert(run.taskId);
        ScriptStripRow row;
        row.taskId = run.taskId;
        row.description = MarkedText::name(item.text);
        if (item.tool)
            row.toolUseId = item.tool->useId;
        row.startedAt = item.at;
        row.exitCode = run.exitCode;
        row.endedAt = run.endedAt;
        row.parentTaskId = run.parentTaskId;
        row.state = endedState(run.state);
        row.command = scriptCommand(&item);
        row.summary = scriptSummary(&item);
        // Output is offered only while the session is live; an unknown hasOutput counts as none.
        row.hasOutput = sessionIsLive && run.hasOutput.value_or(false);
        ended.append(std::move(row));
    }
}

} // namespace

SubagentStripContent rows(const Input &input)
{
    // Declared at this level because `chat` may refer to it and the builder and script pass point
    // into it.
    QList<ChatItem> stopped;
    if (!input.sessionIsLive) {
        stopped.reserve(input.chat.size());
        for (const ChatItem &item : input.chat)
            stopped.append(withOpenRunsStopped(item));
    }
    const QList<ChatItem> &chat = input.sessionIsLive ? input.chat : stopped;
    const QList<BackgroundTask> background = input.sessionIsLive ? input.background : QList<BackgroundTask>();

    SubagentStripContent::Parts parts;
    WorkflowRows::Split workflows = WorkflowRows::split(chat, background);
    QSet<QString> excluded;
    // The ids must be gathered before the two lists are moved into `parts` below.
    for (const QList<WorkflowGroup> *list : { &workflows.current, &workflows.earlier }) {
        for (const WorkflowGroup &group : *list)
            excluded.insert(group.taskId);
    }
    parts.workflows = std::move(workflows.current);
    parts.earlierWorkflows = std::move(workflows.earlier);
    scriptRows(chat, background, excluded, input.sessionIsLive, parts.scripts, parts.earlierScripts);
    // Lets makeListed() turn a script's parentTaskId into the row of the agent that started it. A
    // task without a tool call has no row to point to.
    for (const BackgroundTask &task : background) {
        if (task.kind == BackgroundTaskKind::agent && task.toolUseId)
            parts.agentTaskRows.insert(task.taskId, *task.toolUseId);
    }
    Builder(chat, input, background).build(parts.shown, parts.earlier);
    parts.sessionFolder = input.sessionFolder;
    return SubagentStripContent(std::move(parts));
}

// The first matching agent task wins. Script and other tasks with the same call are passed over.
std::optional<QString> stopTaskID(const QString &useID, const QList<BackgroundTask> &background)
{
    for (const BackgroundTask &task : background) {
        if (task.kind == BackgroundTaskKind::agent && task.toolUseId && *task.toolUseId == useID)
            return task.taskId;
    }
    return std::nullopt;
}

// Changes the state alone and leaves a missing end missing, so such a run is ordered by its item's
// time and shows 0 elapsed seconds. Scripts are not touched here; endedState() deals with theirs.
ChatItem withOpenRunsStopped(const ChatItem &item)
{
    const bool openRun = item.subagent && isActive(item.subagent->state);
    const bool runningWorkflow = item.workflow && item.workflow->state == WorkflowRunState::running;
    if (!openRun && !runningWorkflow)
        return item;
    ChatItem copy = item;
    if (openRun) {
        SubagentRun run = *item.subagent;
        run.state = SubagentState::stopped;
        copy.subagent = std::move(run);
    }
    if (runningWorkflow) {
        WorkflowRun run = *item.workflow;
        run.state = WorkflowRunState::stopped;
        copy.workflow = std::move(run);
    }
    return copy;
}

// One running Explore run, two done runs and one workflow give the parts "Explore running", "2
// done" and "1 workflow". Zero counts add no part.
MarkedText foldedSummary(const SubagentStripContent &content)
{
    // Indexed by the numeric value of SubagentState, so the size must grow with the enumeration.
    qsizetype counts[5] = {};
    MarkedText onlyRunningType;
    for (const QList<SubagentStripRow> *rows : { &content.shown(), &content.earlier() }) {
        for (const SubagentStripRow &row : *rows) {
            ++counts[int(row.state)];
            if (row.state == SubagentState::running)
                onlyRunningType = row.agentType;
        }
    }
    QList<MarkedText> parts;
    const qsizetype running = counts[int(SubagentState::running)];
    if (running == 1)
        parts << onlyRunningType + u" running";
    else if (running > 1)
        parts << MarkedText::name(QString::number(running) + QStringLiteral(" running"));
    const std::pair<SubagentState, const char *> others[] = { { SubagentState::waiting, "waiting" },
        { SubagentState::done, "done" }, { SubagentState::failed, "failed" }, { SubagentState::stopped, "stopped" } };
    for (const auto &[state, word] : others) {
        if (counts[int(state)] > 0)
            parts << MarkedText::name(QString::number(counts[int(state)]) + u' ' + QLatin1String(word));
    }
    // Earlier workflows are counted too, whereas the script count below leaves out the ended ones.
    const qsizetype workflows = content.workflows().size() + content.earlierWorkflows().size();
    if (workflows > 0)
        parts << MarkedText::name(
            QString::number(workflows) + (workflows == 1 ? QStringLiteral(" workflow") : QStringLiteral(" workflows")));
    const qsizetype scripts = content.scripts().size();
    if (scripts > 0)
        parts << MarkedText::name(
            QString::number(scripts) + (scripts == 1 ? QStringLiteral(" script") : QStringLiteral(" scripts")));
    return RunTexts::joined(parts);
}

} // namespace halvery::SubagentStripRows
