/*
 * Fills the run panel's frame with one subagent run, found in the session's chat by its tool use
 * id. setRun() and the change signals lead to refresh(), which looks the run up afresh, switches
 * between run and missing message, sets the whole header each time, and rebuilds the steps only if
 * something they are made from has changed. Find is handled apart: findChanged() remembers the
 * last match and scrolls the steps when it moves.
 */
#include "ui/subagents/SubagentRunPanelContent.h"

#include "store/app/AppStore.h"
#include "store/find/FindTypes.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/FindBarState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "store/subagents/RunPanelStop.h"
#include "store/subagents/StopConfirmation.h"
#include "store/subagents/SubagentCopyMenu.h"
#include "store/subagents/SubagentRunText.h"
#include "ui/chat/list/ChatRows.h"
#include "ui/kit/KitButton.h"
#include "ui/subagents/RunPanelHeader.h"
#include "ui/subagents/SubagentRunSteps.h"
#include "ui/subagents/SubagentStep.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace halvery {

namespace {

// Returns a copy of the first match, so the result outlives later changes to the chat. A returned
// item has its subagent set, which applyHeader() relies on when it reads the previous run's type.
std::optional<ChatItem> findRun(const QList<ChatItem> &chat, const QString &useID)
{
    for (const ChatItem &item : chat) {
        if (item.subagent && item.tool && item.tool->useId == useID)
            return item;
    }
    return std::nullopt;
}

} // namespace

SubagentRunPanelContent::SubagentRunPanelContent(AppStore &store, ShellState &shell, QString sessionID, QWidget *parent)
    : RunPanelFrame(store, QStringLiteral("This run is no longer in the chat."), parent)
    , m_store(&store)
    , m_shell(&shell)
    , m_sessionID(std::move(sessionID))
    , m_steps(new SubagentRunSteps(store.clock(), this))
{
    setObjectName(QStringLiteral("subagent.panel"));
    m_steps->setObjectName(QStringLiteral("subagent.panel.body"));
    missing()->setObjectName(QStringLiteral("subagent.panel.missing"));
    setBody(m_steps);

    connect(&store.state(m_sessionID), &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::chat || field == SessionState::Field::earlierRuns
            || field == SessionState::Field::info)
            refresh();
    });
    connect(&shell.subagents(), &SubagentPanelModel::changed, this, &SubagentRunPanelContent::refresh);
    connect(&shell.find(), &FindBarState::changed, this, [this] {
        // Refreshed first, so that the match is revealed in steps built for the present run and
        // environment.
        refresh();
        findChanged();
    });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        // A change of look may leave all compared inputs equal; dropping the stored item forces
        // rebuildBody() to set the steps again.
        m_builtItem.reset();
        refresh();
    });
    const FindBarState &find = shell.find();
    // A match that is already current when the panel is built counts as seen, so a later find
    // signal for that same match does not scroll the steps.
    if (find.current()) {
        m_hasMatch = true;
        m_lastMatchKey = find.current()->key;
        m_lastOccurrence = find.current()->occurrence;
    }
}

void SubagentRunPanelContent::setRun(const QString &useID, bool showsClose, const std::optional<QString> &position)
{
    // Another run must not pass for the one already built. With the same id the steps stay unless
    // their inputs changed, while the header still takes the new position and close button.
    if (useID != m_useID)
        m_builtItem.reset();
    m_useID = useID;
    m_showsClose = showsClose;
    m_position = position;
    refresh();
}

std::optional<ChatItem> SubagentRunPanelContent::runItem()
{
    if (!m_store)
        return std::nullopt;
    return findRun(m_store->state(m_sessionID).runChat(), m_useID);
}

std::optional<QString> SubagentRunPanelContent::backTitle() const
{
    // Asks whether the button would show along with its header, so the answer holds even while the
    // panel itself is hidden.
    if (!header()->backButton()->isVisibleTo(header()))
        return std::nullopt;
    const std::optional<MarkedText> &title = header()->config().backTitle;
    return title ? std::optional<QString>(title->shown()) : std::nullopt;
}

void SubagentRunPanelContent::refresh()
{
    const std::optional<ChatItem> item = runItem();
    const bool shown = item && item->subagent;
    // Comes before the early return, since the missing message has to appear in that case. The
    // header and the steps then keep their last content, and a run that returns unchanged needs no
    // new steps.
    showRun(shown);
    if (!shown)
        return;
    applyHeader(*item);
    rebuildBody(*item);
}

void SubagentRunPanelContent::applyHeader(const ChatItem &item)
{
    SessionState &state = m_store->state(m_sessionID);
    const SubagentRun &run = *item.subagent;
    RunPanelHeader::Config c;
    c.badge = MarkedText::name(run.agentType);
    c.title = MarkedText::name(run.description.isEmpty() ? item.text : run.description);
    c.glyphState = run.state;
    c.isLive = isActive(run.state);
    // The run is captured by value because the status line is worked out on later calls with a new
    // time, after item has gone.
    c.statusLine = [run](double nowMs) { return SubagentRunText::statusLine(run, nowMs, true); };
    const QPointer<AppStore> store = m_store;
    const QString sessionID = m_sessionID;
    const QString useID = m_useID;
    // The entries are gathered when the function is called, from the chat as it is then. It holds
    // a guarded store pointer and copies of both ids, so it does not depend on this panel and
    // gives an empty list once the store is gone.
    c.menu = RunPanelMenu { sessionID + u'|' + useID, [store, sessionID, useID] {
                               QList<RunPanelMenuItem> entries;
                               if (!store)
                                   return entries;
                               const QList<SessionCopyItem> items
                                   = SubagentCopyMenu::copyItems(store->state(sessionID).runChat(), useID);
                               for (const SessionCopyItem &copy : items)
                                   entries.append(RunPanelMenuItem::copy(copy));
                               return entries;
                           } };
    const std::optional<SessionInfo> &info = state.info();
    // Missing session info and info without a background list both count as no background tasks.
    const QList<BackgroundTask> background
        = info ? info->background.value_or(QList<BackgroundTask>()) : QList<BackgroundTask>();
    // Without a task id onStop stays empty, as there is nothing a stop could be aimed at.
    if (const std::optional<QString> task = RunPanelStop::taskID(item, background)) {
        const QPointer<ShellState> shell = m_shell;
        const std::optional<StopConfirmation> stop
            = StopConfirmation::agent(*c.badge, MarkedText::name(run.description), task, sessionID);
        // Pressing stop only places the prepared confirmation in the panel model; the run is not
        // stopped here.
        c.onStop = [shell, stop] {
            if (shell)
                shell->subagents().setPendingStop(stop);
        };
    }
    c.stopLabel = QStringLiteral("Stop");
    c.stopHelp = QStringLiteral("Stop this subagent");
    c.showsClose = m_showsClose;
    c.onClose = closeAction();
    const SubagentPanelModel &panel = m_shell->subagents();
    // The model's back list belongs to the session it has open, so it is used only if that is this
    // panel's session. The test for empty also guards last(), which needs an entry.
    if (panel.sessionID() == m_sessionID && !panel.backRunIDs().isEmpty()) {
        const std::optional<ChatItem> previous = findRun(state.runChat(), panel.backRunIDs().last());
        const QString type = previous ? previous->subagent->agentType : QString();
        // A previous run that is no longer in the chat, or has no type, is titled "run", so the
        // way back stays available.
        c.backTitle = type.isEmpty() ? MarkedText(u"run") : MarkedText::name(type);
        const QPointer<ShellState> shell = m_shell;
        c.onBack = [shell] {
            if (shell)
                shell->subagents().back();
        };
    }
    c.position = m_position;
    c.summary = SubagentRunText::summary(item);
    header()->setConfig(std::move(c));
    header()->menuButton()->invalidate();
}

void SubagentRunPanelContent::rebuildBody(const ChatItem &item)
{
    SessionState &state = m_store->state(m_sessionID);
    const QList<ChatItem> &chat = state.runChat();
    // A run without steps has no entry in the map and gets an empty list.
    const QList<ChatItem> children = ChatRows::subagentItems(chat).value(m_useID);
    const std::optional<SessionInfo> &info = state.info();
    const bool working = info && info->status == SessionStatus::working;
    const ChatCellEnvironment environment = SubagentRunSteps::environment(m_store, m_shell);
    // These are the values setSteps() is fed from, apart from the session, which is fixed. Any new
    // input must join both this test and the copies below, or a change in it alone would never
    // reach the steps.
    if (m_builtItem == item && m_builtChildren == children && m_builtWorking == working
        && m_builtEnvironment == environment)
        return;
    m_builtItem = item;
    m_builtChildren = children;
    m_builtWorking = working;
    m_builtEnvironment = environment;
    m_steps->setSteps(SubagentStep::rows(item, children, true), m_sessionID, working, environment);
}

void SubagentRunPanelContent::findChanged()
{
    if (!m_shell)
        return;
    const std::optional<FindMatchID> &current = m_shell->find().current();
    if (!current) {
        // Forgetting the match lets the same one be revealed again when a search is cleared and
        // then repeated.
        m_hasMatch = false;
        return;
    }
    // Key and occurrence are compared together, so going from occurrence 0 to 1 under the same key
    // still reveals, while find signals that leave the match in place do not scroll.
    if (m_hasMatch && m_lastMatchKey == current->key && m_lastOccurrence == current->occurrence)
        return;
    m_hasMatch = true;
    m_lastMatchKey = current->key;
    m_lastOccurrence = current->occurrence;
    reveal(*current);
}

void SubagentRunPanelContent::reveal(FindMatchID match)
{
    // A match with key "k1" is looked for as "find-k1". The occurrence is not passed on, so two
    // matches under one key ask for the same target.
    m_steps->reveal(QStringLiteral("find-") + match.key, kFindWaitMs);
}

int SubagentRunPanelContent::findReveals() const
{
    return m_steps->reveals();
}

} // namespace halvery
