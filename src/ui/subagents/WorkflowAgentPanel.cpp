/*
 * Shows the header and steps of one workflow agent and fetches its transcript while the panel is
 * visible. Session, look and find bar changes and the two setters all lead to refresh(), which
 * sets the header, rebuilds the steps if their inputs changed and lets fetchIfKeyChanged() decide
 * on a load. load() puts its reply into the session state under useID() and calls refresh() again,
 * which fetches once more only if the key has moved meanwhile. m_generation ties a reply to the
 * fetch that asked for it.
 */
#include "ui/subagents/WorkflowAgentPanel.h"

#include "net/api/WorkspaceAPI.h"
#include "store/app/AppStore.h"
#include "store/session/SessionCopyItem.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/FindBarState.h"
#include "store/subagents/SubagentRunText.h"
#include "store/subagents/SubagentStripRow.h"
#include "store/subagents/SubagentStripText.h"
#include "store/subagents/WorkflowRows.h"
#include "ui/kit/KitButton.h"
#include "ui/subagents/RunPanelHeader.h"
#include "ui/subagents/SubagentRunSteps.h"
#include "ui/subagents/SubagentStep.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QCoro/QCoroTask>
#include <QtCore/QSet>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace halvery {

namespace {

// These words are shown in the status line and also go into fetchKey(). Two states sharing a word
// would share a key, and a move between them at the same tool count would fetch nothing.
QString stateWord(WorkflowAgentState state)
{
    switch (state) {
    case WorkflowAgentState::queued:
        return QStringLiteral("queued");
    case WorkflowAgentState::running:
        return QStringLiteral("running");
    case WorkflowAgentState::done:
        return QStringLiteral("done");
    case WorkflowAgentState::failed:
        return QStringLiteral("failed");
    case WorkflowAgentState::stopped:
        return QStringLiteral("stopped");
    }
    return QStringLiteral("queued");
}

// A queued agent gets the running glyph too; applyHeader() still tells the two apart, as it sets
// isLive for running alone.
SubagentState glyphState(WorkflowAgentState state)
{
    switch (state) {
    case WorkflowAgentState::queued:
    case WorkflowAgentState::running:
        return SubagentState::running;
    case WorkflowAgentState::done:
        return SubagentState::done;
    case WorkflowAgentState::failed:
        return SubagentState::failed;
    case WorkflowAgentState::stopped:
        return SubagentState::stopped;
    }
    return SubagentState::running;
}

} // namespace

WorkflowAgentPanel::WorkflowAgentPanel(
    AppStore &store, ShellState &shell, QString sessionID, QString taskId, QString agentId, QWidget *parent)
    : RunPanelFrame(store, QStringLiteral("This agent is no longer in the chat."), parent)
    , m_store(&store)
    , m_shell(&shell)
    , m_sessionID(std::move(sessionID))
    , m_taskId(std::move(taskId))
    , m_agentId(std::move(agentId))
    , m_body(new QWidget(this))
    , m_failure(new QWidget(m_body))
    , m_steps(new SubagentRunSteps(store.clock(), m_body))
{
    setObjectName(QStringLiteral("workflowAgent.panel"));
    m_steps->setObjectName(QStringLiteral("workflowAgent.body"));
    // The failure row stays above the steps fetched before.
    m_failure->setObjectName(QStringLiteral("workflowAgent.failure"));
    auto *failureRow = new QHBoxLayout(m_failure);
    failureRow->setContentsMargins(12, 12, 12, 0);
    failureRow->setSpacing(8);
    m_failureText = new QLabel(QStringLiteral("Couldn't load this agent's transcript"), m_failure);
    auto *retryButton = new KitButton(KitButton::Look::bordered, m_failure);
    retryButton->setObjectName(QStringLiteral("workflowAgent.retry"));
    retryButton->setText(QStringLiteral("Retry"));
    retryButton->setAccessibleName(QStringLiteral("Retry"));
    connect(retryButton, &QAbstractButton::clicked, this, &WorkflowAgentPanel::retry);
    failureRow->addWidget(m_failureText);
    failureRow->addWidget(retryButton);
    failureRow->addStretch(1);
    m_failure->hide();
    auto *bodyColumn = new QVBoxLayout(m_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    bodyColumn->addWidget(m_failure);
    bodyColumn->addWidget(m_steps, 1);
    missing()->setObjectName(QStringLiteral("workflowAgent.missing"));
    setBody(m_body);

    connect(&store.state(m_sessionID), &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::chat || field == SessionState::Field::earlierRuns
            || field == SessionState::Field::info || field == SessionState::Field::workflowAgentItems)
            refresh();
    });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        // With no built agent the comparison in rebuildBody() fails, so the message is styled and
        // the steps are set again for the new look although the data is the same.
        m_builtAgent.reset();
        refresh();
    });
    connect(&shell.find(), &FindBarState::changed, this, &WorkflowAgentPanel::refresh);
    // Fills the header and steps at once if the agent is known. The panel is not visible yet, so
    // the first fetch waits for showEvent().
    refresh();
}

QString WorkflowAgentPanel::useID() const
{
    // This one string is the key in workflowAgentItems(), the id of the call item and the parent
    // of the agent's own items, so these uses must stay in step.
    return QStringLiteral("workflow:") + m_taskId + u':' + m_agentId;
}

std::optional<WorkflowAgentRow> WorkflowAgentPanel::agent() const
{
    if (!m_store)
        return std::nullopt;
    SessionState &state = m_store->state(m_sessionID);
    const std::optional<SessionInfo> &info = state.info();
    const QList<BackgroundTask> background
        = info ? info->background.value_or(QList<BackgroundTask>()) : QList<BackgroundTask>();
    return WorkflowRows::agent(m_taskId, m_agentId, state.runChat(), background);
}

// Each part is a reason to fetch again: a fourth tool call moves "3-running-0" to "4-running-0",
// and a retry then gives "4-running-1" though the agent itself stood still.
QString WorkflowAgentPanel::fetchKey() const
{
    const std::optional<WorkflowAgentRow> row = agent();
    const QString count = row ? QString::number(row->toolCount) : QStringLiteral("-1");
    const QString state = row ? stateWord(row->state) : QStringLiteral("gone");
    return count + u'-' + state + u'-' + QString::number(m_retryCount);
}

// Builds the call that the transcript's items hang under: its item id and its tool use id are both
// `useID`, the parent that transcriptChildren() gives them.
ChatItem WorkflowAgentPanel::callItem(const QString &useID, const WorkflowAgentRow &agent)
{
    const SubagentStripRow row = SubagentStripRow::fromWorkflowAgent(agent);
    ChatItem item;
    item.id = useID;
    item.at = row.startedAt;
    item.kind = ChatItemKind::tool;
    // A record of the run as the server would send it: the texts as written
    // (they are marked again wherever this item is shown).
    item.text = agent.label.source();
    ToolCall tool;
    tool.useId = useID;
    tool.name = QStringLiteral("Agent");
    tool.input = QStringLiteral("{}");
    item.tool = tool;
    SubagentRun run;
    run.agentType = agent.agentType.source();
    run.description = agent.label.source();
    if (agent.model)
        run.model = agent.model->source();
    run.state = row.state;
    run.isBackground = false;
    run.startedAt = row.startedAt;
    // An active run carries no end time, even if the row has one.
    run.endedAt = isActive(row.state) ? std::nullopt : row.endedAt;
    run.toolCount = agent.toolCount;
    run.agentId = agent.agentId;
    item.subagent = run;
    return item;
}

MarkedText WorkflowAgentPanel::statusLine(const WorkflowAgentRow &agent, double nowMs)
{
    QStringList parts;
    parts << stateWord(agent.state);
    parts << QString::number(agent.toolCount)
            + (agent.toolCount == 1 ? QStringLiteral(" tool call") : QStringLiteral(" tool calls"));
    // Queued, failed and stopped agents show no time, and an empty time is left out so that no
    // separator trails: "stopped · 2 tool calls".
    if (agent.state == WorkflowAgentState::running || agent.state == WorkflowAgentState::done) {
        const QString time = SubagentStripText::columns(SubagentStripRow::fromWorkflowAgent(agent), nowMs).time;
        if (!time.isEmpty())
            parts << time;
    }
    return MarkedText::name(parts.join(QStringLiteral(" · ")));
}

void WorkflowAgentPanel::setShowsClose(bool showsClose)
{
    m_showsClose = showsClose;
    refresh();
}

void WorkflowAgentPanel::setPosition(const std::optional<QString> &position)
{
    m_position = position;
    refresh();
}

void WorkflowAgentPanel::retry()
{
    // The count is part of the key, so raising it is what makes the next check load. m_loadFailed
    // stays set until a reply succeeds, which keeps the failure row up during the retry.
    ++m_retryCount;
    fetchIfKeyChanged();
}

void WorkflowAgentPanel::refresh()
{
    const std::optional<WorkflowAgentRow> row = agent();
    showRun(row.has_value());
    if (row) {
        applyHeader(*row);
        rebuildBody(*row);
    }
    // Runs without a row too: on a visible panel the "gone" key replaces the last one and raises
    // the generation, so a reply still on its way is dropped.
    fetchIfKeyChanged();
}

void WorkflowAgentPanel::applyHeader(const WorkflowAgentRow &agent)
{
    RunPanelHeader::Config c;
    c.badge = agent.agentType;
    c.title = agent.label;
    c.glyphState = glyphState(agent.state);
    c.isLive = agent.state == WorkflowAgentState::running;
    // Captured by value, since the reference is good for this call only.
    c.statusLine = [agent](double nowMs) { return statusLine(agent, nowMs); };
    const QString agentId = m_agentId;
    c.menu = RunPanelMenu { useID(), [agentId] {
                               QList<RunPanelMenuItem> entries;
                               for (const SessionCopyItem &copy : SessionCopyItem::items(agentId, std::nullopt))
                                   entries.append(RunPanelMenuItem::copy(copy));
                               return entries;
                           } };
    c.stopLabel = QStringLiteral("Stop");
    c.stopHelp = QStringLiteral("Stop this subagent");
    c.showsClose = m_showsClose;
    c.onClose = closeAction();
    c.position = m_position;
    if (agent.runSummary)
        c.summary = agent.runSummary->source(); // Markdown: marked where it is rendered
    header()->setConfig(std::move(c));
}

void WorkflowAgentPanel::rebuildBody(const WorkflowAgentRow &agent)
{
    // m_store needs no check here: refresh() calls this only with a row from agent(), which gives
    // none once the store is gone.
    SessionState &state = m_store->state(m_sessionID);
    const QList<ChatItem> items = state.workflowAgentItems().value(useID());
    const std::optional<SessionInfo> &info = state.info();
    const bool working = info && info->status == SessionStatus::working;
    const ChatCellEnvironment environment = SubagentRunSteps::environment(m_store, m_shell);
    // The header is set on every refresh, the steps only when one of these inputs differs. A new
    // input must be added both to this test and to the copies below, or the steps go stale.
    if (m_builtAgent == agent && m_builtItems == items && m_builtFailed == m_loadFailed && m_builtWorking == working
        && m_builtEnvironment == environment)
        return;
    m_builtAgent = agent;
    m_builtItems = items;
    m_builtFailed = m_loadFailed;
    m_builtWorking = working;
    m_builtEnvironment = environment;
    styleMessage(m_failureText);
    m_failure->setVisible(m_loadFailed);
    m_steps->setSteps(SubagentStep::rows(callItem(useID(), agent), transcriptChildren(useID(), items), false),
        m_sessionID, working, environment);
}

QList<ChatItem> WorkflowAgentPanel::transcriptChildren(const QString &useID, QList<ChatItem> items)
{
    // A transcript holds the agent's own items: a server names no parent on
    // them (or the call that started the workflow). Only a subagent the
    // agent itself started keeps its parent, the call in this transcript.
    QSet<QString> calls;
    // All calls are gathered before a parent is judged, so an item listed ahead of its parent call
    // still keeps that parent.
    for (const ChatItem &item : std::as_const(items)) {
        if (item.tool)
            calls.insert(item.tool->useId);
    }
    for (ChatItem &item : items) {
        // If the transcript's only call is "c1", an item with parent "c1" stays there, while one
        // with no parent or with parent "w9" moves under `useID`.
        if (!item.parentToolUseId || !calls.contains(*item.parentToolUseId))
            item.parentToolUseId = useID;
    }
    return items;
}

void WorkflowAgentPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt marks the widget visible before it sends this event, so the visibility test passes.
    fetchIfKeyChanged();
}

void WorkflowAgentPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The fetch in flight is cancelled: its reply changes nothing.
    ++m_generation;
    // Without this, showing the panel again with an unchanged key would match and fetch nothing,
    // although the reply for that key may just have been dropped.
    m_fetchedKey.reset();
}

void WorkflowAgentPanel::fetchIfKeyChanged()
{
    // A hidden panel records no key, so a change that comes meanwhile is picked up by showEvent().
    if (!isVisible())
        return;
    const QString key = fetchKey();
    if (m_fetchedKey == key)
        return;
    // Stored before the fetch ends, and also when there is no agent, so further refreshes with the
    // same key start nothing. This also keeps a failed fetch from repeating itself through the
    // refresh() at its end.
    m_fetchedKey = key;
    ++m_generation; // a fetch in flight is superseded
    if (!agent())
        return;
    load();
}

void WorkflowAgentPanel::load()
{
    if (!m_store)
        return;
    ++m_fetches;
    const quint64 generation = m_generation;
    // Captures nothing on purpose: a coroutine's parameters are kept in its frame, but captures
    // live in the lambda object, which is gone once load() returns while the fetch may still be
    // waiting.
    const auto task = [](QPointer<WorkflowAgentPanel> self, std::shared_ptr<WorkspaceAPI> api, QString sessionID,
                          QString taskId, QString agentId, QString useID, quint64 generation) -> QCoro::Task<> {
        bool failed = false;
        QList<ChatItem> items;
        try {
            items = co_await api->workflowAgentChat(sessionID, taskId, agentId);
        } catch (...) {
            // Only noted here, because the panel may be gone after the wait and must not be
            // touched before the check below.
            failed = true;
        }
        // A superseded fetch (newer key, panel gone) stores nothing and is no failure.
        if (!self || generation != self->m_generation || !self->m_store)
            co_return;
        if (failed) {
            self->m_loadFailed = true;
        } else {
            SessionState &state = self->m_store->state(sessionID);
            // Read after the wait, not before, so that transcripts other panels stored meanwhile
            // are kept. A failed fetch leaves the earlier items in place.
            QHash<QString, QList<ChatItem>> all = state.workflowAgentItems();
            all.insert(useID, items);
            state.setWorkflowAgentItems(all);
            self->m_loadFailed = false;
        }
        // Needed on failure, which changes nothing in the session state, and on success, because
        // m_loadFailed was still the old value when the items were stored.
        self->refresh();
    };
    QCoro::connect(task(QPointer<WorkflowAgentPanel>(this), m_store->workspaceAPI(), m_sessionID, m_taskId, m_agentId,
                       useID(), generation),
        this, [] {});
}

} // namespace halvery
