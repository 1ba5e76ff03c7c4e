/*
 * Drives one window's strip and run panel: key handlers look up row ids in the strip content
 * passed in, then move the focus, unfold parts or switch the open run. Rows are not stored, so
 * each call must bring the current content. Whether a part is open comes from the user's stored
 * choice first and from a default otherwise, and navigation() uses those answers to list the
 * reachable ids. Methods that take a session id call sessionChanged() first, which drops the state
 * of the previous session. assign() emits changed() per altered slot, so one key press can emit
 * several times.
 */
#include "store/shell/window/SubagentPanelModel.h"

#include "store/app/AppStore.h"
#include "net/socket/MessageSource.h"
#include "store/subagents/WorkflowRows.h"
#include "wire/messages/AppToServer.h"

namespace halvery {

namespace {

// isHeadingFocused() in the header compares with the same literal, so the two must change
// together.
const QString kHeading = QStringLiteral("heading");
const QString kEarlier = QStringLiteral("earlier");

// Serves both as the key in m_phaseOpenChoices and as the row id that focus moves to, so it has to
// match the id the strip content uses for the phase. Phase 2 of task "t1" gives
// "workflowphase:t1:2"; the task id keeps equal phase numbers of two workflows apart.
QString phaseKey(const WorkflowGroup &group, const WorkflowPhaseRow &phase)
{
    return QStringLiteral("workflowphase:") + group.taskId + u':' + QString::number(phase.id);
}

// A row the panel cannot show: the heading, the earlier line, workflow and phase rows.
bool isLine(const QString &id)
{
    return id == kEarlier || id == kHeading || id.startsWith(QStringLiteral("workflowphase:"))
        || id.startsWith(QStringLiteral("workflowrun:"));
}

// A script that is neither running nor has output is left out of openableRunIDs() and does not
// open on enter().
bool showsInPanel(const ScriptStripRow &script)
{
    return script.state == ScriptState::running || script.hasOutput;
}

} // namespace

SubagentPanelModel::SubagentPanelModel(SubagentFoldedSessions *folded, QObject *parent)
    : QObject(parent)
    , m_folded(folded ? folded : &m_ownFolded)
{
    // Passing the set's signal on lets a fold made in another window refresh this one.
    m_foldedConnection = connect(m_folded.data(), &SubagentFoldedSessions::changed, this, &SubagentPanelModel::changed);
}

void SubagentPanelModel::useFoldedSessions(SubagentFoldedSessions &folded)
{
    // Without this the model would go on emitting for changes of a set it no longer follows.
    disconnect(m_foldedConnection);
    m_folded = &folded;
    m_foldedConnection = connect(&folded, &SubagentFoldedSessions::changed, this, &SubagentPanelModel::changed);
    Q_EMIT changed();
}

void SubagentPanelModel::setFolded(bool folded)
{
    if (!m_sessionID)
        return;
    // The QPointer turns null when a shared set is destroyed; the model's own set takes its place.
    if (!m_folded)
        m_folded = &m_ownFolded;
    m_folded->setFolded(*m_sessionID, folded);
}

void SubagentPanelModel::sessionChanged(const std::optional<QString> &id)
{
    // Key handlers pass the session in on each press, so an equal id must leave focus, panel and
    // choices alone.
    if (id == m_sessionID)
        return;
    // The slots are written directly instead of through assign(), so listeners get a single
    // changed() after the whole reset and do not see a half-cleared state.
    m_sessionID = id;
    m_isListOpen = false;
    m_backRunIDs.clear();
    m_openRunID.reset();
    m_isEarlierOpen = false;
    m_isStripFocused = false;
    m_focusedRowID.reset();
    m_pendingStop.reset();
    m_phaseOpenChoices.clear();
    m_workflowOpenChoices.clear();
    m_agentOpenChoices.clear();
    Q_EMIT changed();
}

// Decides the list state anew even when the session stays the same; the other state survives in
// that case. Only listed() is asked, so earlier rows alone do not open the list.
void SubagentPanelModel::applyDefault(const QString &sessionID, const SubagentStripContent &rows)
{
    sessionChanged(sessionID);
    const bool folded = m_folded && m_folded->contains(sessionID);
    assign(m_isListOpen, !rows.listed().isEmpty() && !folded);
}

void SubagentPanelModel::prune(const QSet<QString> &knownSessionIDs)
{
    if (m_folded)
        m_folded->prune(knownSessionIDs);
}

// The session switch has to come first: it clears the run and focus that are set below, and
// setFolded() writes under m_sessionID. The back stack is emptied because this run was not reached
// from inside another one.
void SubagentPanelModel::open(const QString &runID, const QString &sessionID)
{
    sessionChanged(sessionID);
    setFolded(false);
    assign(m_isListOpen, true);
    assign(m_backRunIDs, QStringList());
    assign(m_openRunID, std::optional<QString>(runID));
    assign(m_focusedRowID, std::optional<QString>(runID));
}

void SubagentPanelModel::openNested(const QString &runID)
{
    if (!m_openRunID || *m_openRunID == runID)
        return;
    // With A open, opening B leaves the stack [A]; opening C from there gives [A, B], and back()
    // then returns to B.
    m_backRunIDs.append(*m_openRunID);
    m_openRunID = runID;
    m_focusedRowID = runID;
    Q_EMIT changed();
}

bool SubagentPanelModel::back()
{
    // An empty stack does not close the panel: the run stays open and false reports that nothing
    // happened.
    if (m_backRunIDs.isEmpty())
        return false;
    const QString id = m_backRunIDs.takeLast();
    m_openRunID = id;
    m_focusedRowID = id;
    Q_EMIT changed();
    return true;
}

// Leaves m_isListOpen and the folded set as they are, so the strip keeps its shape when the panel
// goes.
void SubagentPanelModel::close()
{
    assign(m_backRunIDs, QStringList());
    assign(m_openRunID, std::optional<QString>());
    assign(m_focusedRowID, std::optional<QString>());
    assign(m_isStripFocused, false);
}

void SubagentPanelModel::foldList()
{
    setFolded(true);
    assign(m_isListOpen, false);
    close();
}

// Differs from foldList() in where the focus ends. The heading is the one id keyboardIDs() offers
// while the list is folded, so it must be the focused row for the next key to find its place.
void SubagentPanelModel::foldKeepingFocus()
{
    setFolded(true);
    assign(m_isListOpen, false);
    assign(m_backRunIDs, QStringList());
    assign(m_openRunID, std::optional<QString>());
    assign(m_isStripFocused, true);
    assign(m_focusedRowID, std::optional<QString>(kHeading));
}

void SubagentPanelModel::unfold()
{
    setFolded(false);
    assign(m_isListOpen, true);
}

// ------------------------------------------------------------ open rules

bool SubagentPanelModel::isWorkflowOpen(const WorkflowGroup &group) const
{
    // A stored choice outlives state changes: a workflow folded by hand stays folded while it
    // runs, and one opened by hand stays open after it ends. Without a choice it folds by itself
    // once it stops running.
    const auto it = m_workflowOpenChoices.constFind(group.taskId);
    if (it != m_workflowOpenChoices.cend())
        return *it;
    return group.state == WorkflowRunState::running;
}

bool SubagentPanelModel::isPhaseOpen(const WorkflowGroup &group, const WorkflowPhaseRow &phase) const
{
    // Comes before the stored choice, so a phase without agents reads as folded even if true was
    // stored for it.
    if (phase.agents.isEmpty())
        return false;
    const auto it = m_phaseOpenChoices.constFind(phaseKey(group, phase));
    if (it != m_phaseOpenChoices.cend())
        return *it;
    return phase.state == WorkflowPhaseState::running;
}

bool SubagentPanelModel::isAgentOpen(const QString &rowID, const SubagentStripContent &rows) const
{
    const auto it = m_agentOpenChoices.constFind(rowID);
    if (it != m_agentOpenChoices.cend())
        return *it;
    return rows.agentOpensByDefault(rowID);
}

void SubagentPanelModel::toggleWorkflow(const WorkflowGroup &group)
{
    m_workflowOpenChoices.insert(group.taskId, !isWorkflowOpen(group));
    Q_EMIT changed();
}

void SubagentPanelModel::toggleAgent(const QString &rowID, bool opensByDefault)
{
    // The caller supplies the default here. It must agree with rows.agentOpensByDefault(), which
    // isAgentOpen() uses, or the first toggle could store the state already shown.
    const bool current = m_agentOpenChoices.value(rowID, opensByDefault);
    m_agentOpenChoices.insert(rowID, !current);
    Q_EMIT changed();
}

void SubagentPanelModel::togglePhase(const WorkflowGroup &group, const WorkflowPhaseRow &phase)
{
    if (phase.agents.isEmpty())
        return;
    m_phaseOpenChoices.insert(phaseKey(group, phase), !isPhaseOpen(group, phase));
    Q_EMIT changed();
}

QStringList SubagentPanelModel::navigation(const SubagentStripContent &rows) const
{
    // The content decides the order, and the callbacks tell it which workflows, phases and agents
    // are open. m_isListOpen plays no part, so the result is the same for a folded list.
    return rows.navigableIDs(
        m_isEarlierOpen,
        [this](const WorkflowGroup &group, const WorkflowPhaseRow &phase) { return isPhaseOpen(group, phase); },
        [this](const WorkflowGroup &group) { return isWorkflowOpen(group); },
        [this, &rows](const QString &rowID) { return isAgentOpen(rowID, rows); });
}

QStringList SubagentPanelModel::keyboardIDs(const SubagentStripContent &rows) const
{
    if (m_isListOpen)
        return navigation(rows);
    if (!rows.isEmpty())
        return { kHeading };
    return {};
}

QStringList SubagentPanelModel::openableRunIDs(const SubagentStripContent &rows) const
{
    QStringList out;
    for (const QString &id : navigation(rows)) {
        if (isLine(id))
            continue;
        if (id.startsWith(QStringLiteral("script:"))) {
            const std::optional<ScriptStripRow> script = rows.script(id);
            if (!script || !showsInPanel(*script))
                continue;
        } else if (id.startsWith(QStringLiteral("workflow:")) && !WorkflowRows::parseAgentUseID(id)) {
            // Agent runs share this prefix with ids that are not runs; only those that parse as an
            // agent's use id are kept.
            continue;
        }
        out.append(id);
    }
    return out;
}

// ------------------------------------------------------------ keys

bool SubagentPanelModel::focusStrip(const QString &sessionID, const SubagentStripContent &rows)
{
    sessionChanged(sessionID);
    if (rows.isEmpty())
        return false;
    setFolded(false);
    // With nothing listed, the earlier part holds the rows left to focus. It must open before
    // navigation() is called, which reads m_isEarlierOpen.
    if (rows.listed().isEmpty())
        assign(m_isEarlierOpen, true);
    const QStringList order = navigation(rows);
    QString first = kHeading;
    if (!rows.listed().isEmpty())
        first = rows.listed().first().id();
    else if (!rows.earlier().isEmpty())
        first = rows.earlier().first().id;
    else if (!rows.earlierScripts().isEmpty())
        first = rows.earlierScripts().first().id();
    assign(m_isListOpen, true);
    assign(m_isStripFocused, true);
    // An open run inside a folded workflow or phase can be missing from the order; the focus then
    // goes to the first row.
    if (m_openRunID && order.contains(*m_openRunID))
        assign(m_focusedRowID, m_openRunID);
    else
        assign(m_focusedRowID, std::optional<QString>(first));
    return true;
}

bool SubagentPanelModel::pressShortcut(const QString &sessionID, const SubagentStripContent &rows)
{
    sessionChanged(sessionID);
    if (rows.isEmpty()) {
        setFolded(false);
        assign(m_isListOpen, true);
        return false;
    }
    // A list that is open but not focused gets the focus first, so folding it takes a second
    // press.
    if (m_isListOpen && m_isStripFocused) {
        foldList();
        return true;
    }
    focusStrip(sessionID, rows);
    return false;
}

void SubagentPanelModel::moveFocus(int step, const SubagentStripContent &rows)
{
    const QStringList ids = keyboardIDs(rows);
    if (ids.isEmpty())
        return;
    const qsizetype count = ids.size();
    const qsizetype at = m_focusedRowID ? ids.indexOf(*m_focusedRowID) : -1;
    // Without a focused row in the list, the step enters from outside: with 5 ids, step 1 gives
    // index 0 and step -1 gives index 4. From a focused row the clamp holds at the ends, so step 1
    // from index 4 stays there.
    qsizetype target = at >= 0 ? at + step : (step <= 0 ? step + count : step - 1);
    target = std::clamp<qsizetype>(target, 0, count - 1);
    const QString id = ids[target];
    assign(m_focusedRowID, std::optional<QString>(id));
    // With the panel open, moving over runs shows each in it.
    if (m_openRunID && !isLine(id)) {
        // The stack leads back from the run being left; if kept, back() would jump to a run
        // unrelated to the new one.
        assign(m_backRunIDs, QStringList());
        assign(m_openRunID, std::optional<QString>(id));
    }
}

void SubagentPanelModel::focusNext(const QStringList &ids, bool &result)
{
    // Dereferences m_focusedRowID, so a caller must have checked that it is set, as
    // stepHorizontally() does. On the last id the focus stays and result becomes false.
    const qsizetype at = ids.indexOf(*m_focusedRowID);
    if (at < 0 || at + 1 >= ids.size()) {
        result = false;
        return;
    }
    assign(m_focusedRowID, std::optional<QString>(ids[at + 1]));
    result = true;
}

// A positive direction opens the focused part, or moves to the next row when it is open already.
// Any other direction folds the part, or moves up to a line above it when there is nothing to
// fold. The result tells whether the key was used.
bool SubagentPanelModel::stepHorizontally(int direction, const SubagentStripContent &rows)
{
    const QStringList ids = keyboardIDs(rows);
    if (!m_isStripFocused || !m_focusedRowID || !ids.contains(*m_focusedRowID))
        return false;
    const QString id = *m_focusedRowID;
    const std::optional<WorkflowGroup> workflow = rows.workflow(id);
    const std::optional<SubagentStripContent::PhaseRef> phase = rows.phase(id);
    bool result = false;
    auto focus = [this](const QString &target) {
        assign(m_focusedRowID, std::optional<QString>(target));
        return true;
    };
    if (direction > 0) {
        if (id == kHeading) {
            if (!m_isListOpen) {
                unfold();
                return true;
            }
            focusNext(ids, result);
            return result;
        }
        if (id == kEarlier) {
            if (!m_isEarlierOpen) {
                assign(m_isEarlierOpen, true);
                return true;
            }
            focusNext(ids, result);
            return result;
        }
        if (workflow) {
            if (!isWorkflowOpen(*workflow)) {
                toggleWorkflow(*workflow);
                return true;
            }
            focusNext(ids, result);
            return result;
        }
        if (phase) {
            // There is nothing to unfold, yet the key counts as used and the focus stays.
            if (phase->phase.agents.isEmpty())
                return true;
            if (!isPhaseOpen(phase->group, phase->phase)) {
                m_phaseOpenChoices.insert(phaseKey(phase->group, phase->phase), true);
                Q_EMIT changed();
                return true;
            }
            focusNext(ids, result);
            return result;
        }
        return false;
    }
    if (id == kHeading) {
        if (!m_isListOpen)
            return false;
        foldKeepingFocus();
        return true;
    }
    if (id == kEarlier) {
        if (!m_isEarlierOpen)
            return false;
        assign(m_isEarlierOpen, false);
        return true;
    }
    if (workflow) {
        if (isWorkflowOpen(*workflow)) {
            toggleWorkflow(*workflow);
            return true;
        }
        return focus(kHeading);
    }
    if (phase) {
        if (isPhaseOpen(phase->group, phase->phase)) {
            m_phaseOpenChoices.insert(phaseKey(phase->group, phase->phase), false);
            Q_EMIT changed();
            return true;
        }
        // A folded phase hands the focus to the heading, not to its workflow's row.
        return focus(kHeading);
    }
    // An agent inside a phase moves up to the phase's line and leaves the phase open; a second
    // step then folds it.
    if (const std::optional<SubagentStripContent::PhaseRef> containing = rows.phaseContaining(id))
        return focus(phaseKey(containing->group, containing->phase));
    bool isEarlierRow = false;
    for (const SubagentStripRow &row : rows.earlier())
        isEarlierRow = isEarlierRow || row.id == id;
    for (const ScriptStripRow &script : rows.earlierScripts())
        isEarlierRow = isEarlierRow || script.id() == id;
    // Folding the earlier part takes this row out of the navigation, so the focus has to move to
    // the line that stands for the part.
    if (isEarlierRow) {
        assign(m_isEarlierOpen, false);
        return focus(kEarlier);
    }
    return focus(kHeading);
}

bool SubagentPanelModel::enter(const SubagentStripContent &rows)
{
    // Unlike stepHorizontally(), this does not ask for m_isStripFocused; a focused row that the
    // keyboard can reach is enough.
    if (!m_focusedRowID || !m_sessionID || !keyboardIDs(rows).contains(*m_focusedRowID))
        return false;
    const QString id = *m_focusedRowID;
    const QString session = *m_sessionID;
    if (id == kHeading) {
        if (m_isListOpen)
            foldKeepingFocus();
        else
            unfold();
    } else if (id == kEarlier) {
        assign(m_isEarlierOpen, !m_isEarlierOpen);
    } else if (const std::optional<WorkflowGroup> workflow = rows.workflow(id)) {
        toggleWorkflow(*workflow);
    } else if (const std::optional<SubagentStripContent::PhaseRef> phase = rows.phase(id)) {
        if (!phase->phase.agents.isEmpty()) {
            m_phaseOpenChoices.insert(phaseKey(phase->group, phase->phase), !isPhaseOpen(phase->group, phase->phase));
            Q_EMIT changed();
        }
    } else if (const std::optional<ScriptStripRow> script = rows.script(id)) {
        // A script with nothing to show opens no panel, but the key still counts as used.
        if (showsInPanel(*script))
            open(id, session);
    } else {
        // Any id the lookups above did not recognise is taken for a run, so this branch must stay
        // last.
        open(id, session);
    }
    return true;
}

bool SubagentPanelModel::stepOpenRun(int step, const SubagentStripContent &rows)
{
    if (!m_openRunID || step == 0)
        return false;
    const QStringList runs = openableRunIDs(rows);
    const qsizetype at = runs.indexOf(*m_openRunID);
    if (at < 0)
        return false;
    // Not clamped as in moveFocus(): a step past either end returns false and keeps the open run.
    // With 3 runs and the first one open, step -1 fails and step 1 opens index 1.
    const qsizetype target = at + step;
    if (target < 0 || target >= runs.size())
        return false;
    assign(m_backRunIDs, QStringList());
    assign(m_openRunID, std::optional<QString>(runs[target]));
    assign(m_focusedRowID, std::optional<QString>(runs[target]));
    return true;
}

std::optional<std::pair<qsizetype, qsizetype>> SubagentPanelModel::openRunPosition(
    const SubagentStripContent &rows) const
{
    if (!m_openRunID)
        return std::nullopt;
    const QStringList runs = openableRunIDs(rows);
    // The open run may be absent from the list, for instance inside a folded phase, and then has
    // no position. The second of four runs gives { 2, 4 }.
    const qsizetype at = runs.indexOf(*m_openRunID);
    if (at < 0)
        return std::nullopt;
    return std::pair { at + 1, runs.size() };
}

void SubagentPanelModel::confirmStop(AppStore &store)
{
    if (!m_pendingStop)
        return;
    if (!store.isReadOnly())
        store.source().send(AppToServer { AppToServer::StopTask { m_pendingStop->sessionID, m_pendingStop->taskId } });
    // Once cleared, another call returns at the check above, so repeating it does not send the
    // same stop again.
    assign(m_pendingStop, std::optional<StopConfirmation>());
}

} // namespace halvery
