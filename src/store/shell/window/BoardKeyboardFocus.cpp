/*
 * Keeps one focus mark on a session's board and turns key actions into changes of that session's
 * state or calls to the store. The mark is a target value, not an index, so moves and edits list
 * the board's stops afresh and look the target up in them. Each listing is remembered together
 * with its board, and reconcile() compares that pair with the current board to carry the mark
 * across updates. The remembered list must be refreshed before the target changes, because
 * listeners of changed() may read focusedStop(), which looks only there.
 */
#include "store/shell/window/BoardKeyboardFocus.h"

#include "store/app/AppStore.h"
#include "store/board/BoardLog.h"
#include "store/board/BoardSwipeHold.h"
#include "store/board/Picks.h"
#include "store/session/SessionState.h"

#include <algorithm>

namespace halvery {

namespace {

qsizetype indexOfTarget(const QList<BoardFocusStop> &stops, const BoardFocusTarget &target)
{
    for (qsizetype i = 0; i < stops.size(); ++i) {
        if (stops.at(i).target == target)
            return i;
    }
    return -1;
}

// The result points into `stops` and is valid only while that list lives unmodified. An empty
// target, an element that could not be followed, matches nothing.
const BoardFocusStop *stopWithDeleteTarget(const QList<BoardFocusStop> &stops, const std::optional<BoardTarget> &target)
{
    if (!target)
        return nullptr;
    for (const BoardFocusStop &stop : stops) {
        if (stop.deleteTarget == *target)
            return &stop;
    }
    return nullptr;
}

} // namespace

void BoardKeyboardFocus::setFocusedTarget(const std::optional<BoardFocusTarget> &target)
{
    if (m_focusedTarget == target)
        return;
    m_focusedTarget = target;
    Q_EMIT changed();
}

SessionState *BoardKeyboardFocus::focusedState() const
{
    return m_focusedState.data();
}

std::optional<BoardFocusStop> BoardKeyboardFocus::focusedStop() const
{
    const qsizetype at = m_focusedTarget ? indexOfTarget(m_lastStops, *m_focusedTarget) : -1;
    return at < 0 ? std::nullopt : std::optional(m_lastStops.at(at));
}

// Both parts are needed: when the session state is destroyed its guarded pointer turns null while
// the target stays set, and no state counts as focused then.
bool BoardKeyboardFocus::isFocused(const SessionState &state) const
{
    return m_focusedTarget && m_focusedState.data() == &state;
}

QList<BoardFocusStop> BoardKeyboardFocus::stopsOf(const SessionState &state)
{
    return state.board() ? boardFocusOrder(*state.board(), state.collapsedSectionTitles()) : QList<BoardFocusStop> {};
}

void BoardKeyboardFocus::remember(const SessionState &state, const QList<BoardFocusStop> &stops)
{
    m_lastStops = stops;
    m_lastBoard = state.board();
}

void BoardKeyboardFocus::focus(SessionState &state, const BoardFocusTarget &target)
{
    const bool stateChanged = m_focusedState.data() != &state;
    m_focusedState = &state;
    remember(state, stopsOf(state));
    // Emits at most once. The same target on another session's board must still be announced, and
    // setFocusedTarget() would stay silent because it compares targets only.
    if (m_focusedTarget != target)
        setFocusedTarget(target);
    else if (stateChanged)
        Q_EMIT changed();
}

void BoardKeyboardFocus::drop()
{
    const bool had = m_focusedTarget || m_focusedState;
    m_focusedTarget.reset();
    m_focusedState = nullptr;
    m_lastStops.clear();
    m_lastBoard.reset();
    if (had)
        Q_EMIT changed();
}

void BoardKeyboardFocus::toggleFocus(SessionState &state)
{
    if (isFocused(state)) {
        drop();
        state.incrementEditorFocusRequest();
        return;
    }
    const QList<BoardFocusStop> stops = stopsOf(state);
    if (stops.isEmpty())
        return;
    focus(state, stops.first().target);
}

void BoardKeyboardFocus::reconcile(SessionState &state)
{
    if (!isFocused(state))
        return;
    const QList<BoardFocusStop> stops = stopsOf(state);
    if (stops.isEmpty()) {
        drop();
        state.incrementEditorFocusRequest();
        return;
    }
    // Copied before remember() overwrites them: the old stops and board are the only record of
    // where the focus was.
    const QList<BoardFocusStop> oldStops = m_lastStops;
    const std::optional<BoardView> oldBoard = m_lastBoard;
    remember(state, stops);
    const BoardFocusTarget focused = *m_focusedTarget;
    const qsizetype at = indexOfTarget(oldStops, focused);
    if (oldBoard && state.board() && *oldBoard != *state.board() && at >= 0) {
        // The board changed: follow the element by what deleting it would remove.
        const auto follow = [&](const BoardFocusStop &old) -> const BoardFocusStop * {
            return stopWithDeleteTarget(stops, BoardSwipeHold::resolve(old.deleteTarget, *oldBoard, state.board()));
        };
        if (const BoardFocusStop *same = follow(oldStops.at(at))) {
            setFocusedTarget(same->target);
            return;
        }
        // The focused element is gone: take the nearest earlier stop that survives. From index 3
        // this tries 2, 1 and 0, then falls back to the first stop of the new board.
        for (qsizetype i = at - 1; i >= 0; --i) {
            if (const BoardFocusStop *earlier = follow(oldStops.at(i))) {
                setFocusedTarget(earlier->target);
                return;
            }
        }
        setFocusedTarget(stops.first().target);
        return;
    }
    // With the same board, typically after a section was collapsed, targets still mean the same
    // elements and can be compared directly. If the old position is unknown (-1), the loop below
    // does not run and the first stop is taken.
    if (indexOfTarget(stops, focused) >= 0)
        return;
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (indexOfTarget(stops, oldStops.at(i).target) >= 0) {
            setFocusedTarget(oldStops.at(i).target);
            return;
        }
    }
    setFocusedTarget(stops.first().target);
}

bool BoardKeyboardFocus::perform(
    const BoardKeyAction &action, SessionState &state, const QString &sessionID, AppStore &store)
{
    using K = BoardKeyAction::Kind;
    if (!isFocused(state))
        return false;
    // Handled before the stops are listed, so focus can be left even when the board no longer has
    // any.
    if (action.kind == K::leave) {
        drop();
        state.incrementEditorFocusRequest();
        return true;
    }
    const QList<BoardFocusStop> stops = stopsOf(state);
    if (stops.isEmpty())
        return false;
    const qsizetype at = indexOfTarget(stops, *m_focusedTarget);
    qsizetype to = -1;
    switch (action.kind) {
    case K::moveFocus:
        // Stops at the ends instead of wrapping: with 5 stops, index 3 and step 4 give 7, clamped
        // to 4. A target missing from the list starts again at the first stop. The action counts
        // as handled even when the focus stays put.
        to = at < 0 ? 0 : std::clamp<qsizetype>(at + action.step, 0, stops.size() - 1);
        break;
    case K::focusFirst:
        to = 0;
        break;
    case K::focusLast:
        to = stops.size() - 1;
        break;
    default:
        break;
    }
    if (to >= 0) {
        remember(state, stops);
        setFocusedTarget(stops.at(to).target);
        return true;
    }
    if (at < 0)
        return false;
    // The stop is a reference into the local list, so it stays valid while the action changes the
    // remembered stops.
    return performOnStop(action, stops.at(at), state, sessionID, store);
}

// True means the key was consumed, not that something changed: a pick refused by a read-only store
// or a copy without a copier still returns true. False leaves the key unhandled.
bool BoardKeyboardFocus::performOnStop(const BoardKeyAction &action, const BoardFocusStop &stop, SessionState &state,
    const QString &sessionID, AppStore &store)
{
    using K = BoardKeyAction::Kind;
    using T = BoardFocusTarget::Kind;
    const T kind = stop.target.kind;
    const bool isOption = kind == T::pick || kind == T::check;
    QSet<QString> collapsed = state.collapsedSectionTitles();
    switch (action.kind) {
    case K::activate:
        if (isOption) {
            toggleBoardPick(stop.target.text, state, sessionID, store);
            return true;
        }
        if (kind == T::section) {
            // remove() reports whether the title was collapsed; if it was not, the section was
            // open and is collapsed now.
            if (!collapsed.remove(stop.target.text))
                collapsed.insert(stop.target.text);
            sectionChanged(state, std::move(collapsed));
            return true;
        }
        if (kind == T::copyBox) {
            // The owner is checked as well because the callable outlives it here and may refer to
            // it.
            if (stop.copyMarkdown && m_copier && m_copierOwner)
                m_copier(*stop.copyMarkdown);
            return true;
        }
        return false;
    case K::collapse:
        if (kind == T::section) {
            if (collapsed.contains(stop.target.text))
                return false;
            collapsed.insert(stop.target.text);
            sectionChanged(state, std::move(collapsed));
            return true;
        }
        // On an element inside a section, the first press only moves the focus to the section's
        // stop; another press there collapses it.
        if (!stop.sectionTitle)
            return false;
        remember(state, stopsOf(state));
        setFocusedTarget(BoardFocusTarget::section(*stop.sectionTitle));
        return true;
    case K::expand:
        if (kind != T::section || !collapsed.remove(stop.target.text))
            return false;
        sectionChanged(state, std::move(collapsed));
        return true;
    case K::sendNow:
        // An answer is not sent while permissions are pending in the session.
        if (!isOption || !state.permissions().isEmpty())
            return false;
        if (state.board() && state.board()->snapshot) {
            // An earlier board's answers may not stand on the current one.
            qCInfo(lcBoard, "send ignored: the board shows a snapshot session %s", qPrintable(sessionID));
            return true;
        }
        if (!store.isReadOnly())
            store.sendPick(sessionID, stop.target.text);
        return true;
    case K::copyFocused:
        if (kind != T::copyBox || !stop.copyMarkdown)
            return false;
        if (m_copier && m_copierOwner)
            m_copier(*stop.copyMarkdown);
        return true;
    case K::deleteFocused: {
        if (state.board() && state.board()->snapshot) {
            // The snapshot's lines would name other elements of the current board.
            qCInfo(lcBoard, "delete ignored: the board shows a snapshot session %s", qPrintable(sessionID));
            return true;
        }
        // Taken before the store call, which may change the board at once; deleted() needs the old
        // order to find a neighbour.
        const QList<BoardFocusStop> before = stopsOf(state);
        // The deletion may run handlers that destroy this object, and deleted() uses its members.
        QPointer<BoardKeyboardFocus> self(this);
        store.deleteFromBoard(sessionID, stop.deleteTarget);
        if (self)
            deleted(stop, before, state);
        return true;
    }
    default:
        return false;
    }
}

void BoardKeyboardFocus::sectionChanged(SessionState &state, QSet<QString> collapsed)
{
    // The titles must be set first, since stopsOf() reads them back from the state.
    state.setCollapsedSectionTitles(std::move(collapsed));
    remember(state, stopsOf(state));
}

void BoardKeyboardFocus::deleted(const BoardFocusStop &stop, const QList<BoardFocusStop> &before, SessionState &state)
{
    const QList<BoardFocusStop> stops = stopsOf(state);
    remember(state, stops);
    // The target may still be listed because the board has not changed yet, or because a neighbour
    // took its number: after block 2 is deleted, the former block 3 can be the new block 2. The
    // focus stays there in both cases.
    if (indexOfTarget(stops, stop.target) >= 0)
        return;
    const qsizetype at = std::max<qsizetype>(0, indexOfTarget(before, stop.target));
    // Looks forward first, unlike reconcile(): with stops a, b, c, d and b deleted, it tries c, d
    // and then a.
    for (qsizetype i = at + 1; i < before.size(); ++i) {
        if (indexOfTarget(stops, before.at(i).target) >= 0) {
            setFocusedTarget(before.at(i).target);
            return;
        }
    }
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (indexOfTarget(stops, before.at(i).target) >= 0) {
            setFocusedTarget(before.at(i).target);
            return;
        }
    }
    if (!stops.isEmpty()) {
        setFocusedTarget(stops.first().target);
        return;
    }
    drop();
    state.incrementEditorFocusRequest();
}

void BoardKeyboardFocus::setCopier(QObject *owner, std::function<void(const QString &)> copier)
{
    m_copierOwner = owner;
    // A null owner uninstalls the copier.
    m_copier = owner ? std::move(copier) : std::function<void(const QString &)>();
}

// False can mean either that the answer was unpicked or that the toggle was refused.
bool toggleBoardPick(const QString &answer, SessionState &state, const QString &sessionID, AppStore &store)
{
    if (store.isReadOnly()) {
        logIgnoredBoardClick(
            QStringLiteral("pick"), QStringLiteral("the session is read-only answer ") + answer, sessionID);
        return false;
    }
    const QList<Pick> picks = togglePick(state.draftPicks(), answer);
    state.setDraftPicks(picks);
    return hasPick(picks, answer);
}

} // namespace halvery
