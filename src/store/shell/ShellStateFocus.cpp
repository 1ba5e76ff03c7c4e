// A window's keyboard focus zones: which are available, moving focus into
// one, finding the focused one, board keyboard focus and the composer focus
// asked for when a session opens.

#include "store/shell/ShellState.h"

#include "store/app/AppStore.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "store/shell/window/FindBarState.h"
#include "store/shell/window/PicksTrayModel.h"
#include "store/shell/window/SubagentPanelModel.h"

namespace halvery {

// The list keeps the order in which FocusZone declares its values. Without a selected session it
// holds the sidebar alone.
QList<FocusZone> ShellState::availableZones(const AppStore &store) const
{
    QList<FocusZone> zones { FocusZone::sidebar };
    if (!m_selectedID)
        return zones;
    zones.append(FocusZone::chat);
    const std::optional<SessionInfo> info = store.session(m_selectedID);
    // The window's own switch or the session's boardOff is enough to leave the board out. A
    // session the store does not know, or one with boardOff unset, counts as having its board on.
    if (!m_isBoardOff && !(info && info->boardOff.value_or(false)))
        zones.append(FocusZone::board);
    zones.append(FocusZone::composer);
    return zones;
}

void ShellState::focusZone(FocusZone zone, AppStore &store)
{
    // Past this check, m_selectedID is set for the chat, board and composer cases, because those
    // zones are listed only with a selection. The dereferences below rely on that.
    if (!availableZones(store).contains(zone))
        return;
    switch (zone) {
    case FocusZone::sidebar:
        m_boardKeys->drop();
        requestSidebarShow();
        requestSessionListFocus();
        return;
    case FocusZone::chat:
        // A board target left in place would keep focusedZone() answering board, which it tests
        // before chat and composer.
        m_boardKeys->drop();
        requestSessionListBlur();
        if (shownPaneMode() == PaneMode::board)
            setPaneChoice(PaneChoice { PaneMode::chat, false });
        m_find->usePane(FindPane::chat);
        requestChatFocus();
        return;
    case FocusZone::board: {
        requestSessionListBlur();
        // Only a lone chat pane has to give way. When both panes show, the split stays as it is.
        if (shownPaneMode() == PaneMode::chat)
            setPaneChoice(PaneChoice { PaneMode::board, false });
        m_find->usePane(FindPane::board);
        SessionState &state = store.state(*m_selectedID);
        // toggleBoardKeyboardFocus() gives up a focus the board already has, so asking for the
        // board zone twice must not reach it the second time.
        if (!m_boardKeys->isFocused(state))
            toggleBoardKeyboardFocus(store);
        return;
    }
    case FocusZone::composer: {
        m_boardKeys->drop();
        requestSessionListBlur();
        // After the current event: the composer takes the focus once the
        // key press that asked for it has been handled.
        QPointer<AppStore> guard(&store);
        const QString id = *m_selectedID;
        // The id is copied, so the request goes to the session selected at the time of asking even
        // if the selection moves on. If the store is gone by then, nothing happens.
        m_composerFocusTask = m_clock->schedule(0, [guard, id] {
            if (guard)
                guard->state(id).incrementEditorFocusRequest();
        });
        return;
    }
    }
}

// The first match wins, in the order sidebar, board, chat, composer, so the answer is a single
// zone even when several flags are set.
std::optional<FocusZone> ShellState::focusedZone(AppStore &store) const
{
    if (m_isSessionListFocused)
        return FocusZone::sidebar;
    if (m_selectedID && m_boardKeys->focusedTarget()) {
        // A target on another session's board does not count: the focused state must be the very
        // object this store holds for the selected session. The null check keeps a missing focused
        // state from matching a missing session state.
        SessionState *focused = m_boardKeys->focusedState();
        if (focused && focused == store.existingState(*m_selectedID))
            return FocusZone::board;
    }
    if (m_isChatFocused)
        return FocusZone::chat;
    if (m_isComposerFocused)
        return FocusZone::composer;
    return std::nullopt;
}

void ShellState::toggleBoardKeyboardFocus(AppStore &store)
{
    if (!m_selectedID)
        return;
    SessionState &state = store.state(*m_selectedID);
    // Leaving comes before the checks below, so the focus can still be given up after the board
    // was turned off or lost its last stop.
    if (m_boardKeys->isFocused(state)) {
        m_boardKeys->toggleFocus(state);
        return;
    }
    if (m_isBoardOff || !state.board()
        || boardFocusOrder(*state.board(), state.collapsedSectionTitles()).isEmpty())
        return;
    // The picks tray and the subagent strip give up their focus before the board takes it.
    m_picksTray->dropFocus();
    if (m_subagents->isStripFocused()) {
        m_subagents->setStripFocused(false);
        m_subagents->setFocusedRowID(std::nullopt);
    }
    if (shownPaneMode() == PaneMode::chat)
        setPaneChoice(PaneChoice { PaneMode::board, false });
    m_find->usePane(FindPane::board);
    m_boardKeys->toggleFocus(state);
}

// One request is pending at a time: another id replaces it, and the same id again emits nothing.
void ShellState::requestComposerFocusOnOpen(const QString &id)
{
    if (m_pendingComposerFocus == id)
        return;
    m_pendingComposerFocus = id;
    Q_EMIT changed(Field::pendingComposerFocus);
}

// The request is used up by the first call that gets true. While the new-session sheet is up it
// stays pending, so a later call can still take it.
bool ShellState::takeComposerFocusOnOpen(const QString &id)
{
    if (m_pendingComposerFocus != id || m_isNewSessionSheetUp)
        return false;
    m_pendingComposerFocus.reset();
    Q_EMIT changed(Field::pendingComposerFocus);
    return true;
}

void ShellState::requestSessionListFocus()
{
    bump(m_sessionListFocusRequest, Field::sessionListFocusRequest);
    setFocusRingsFromKeyboard(true);
}

void ShellState::requestSidebarShow()
{
    bump(m_sidebarShowRequest, Field::sidebarShowRequest);
}

void ShellState::requestSessionListBlur()
{
    bump(m_sessionListBlurRequest, Field::sessionListBlurRequest);
}

void ShellState::requestSessionListScroll()
{
    bump(m_sessionListScrollRequest, Field::sessionListScrollRequest);
}

void ShellState::requestChatFocus()
{
    bump(m_chatFocusRequest, Field::chatFocusRequest);
    setFocusRingsFromKeyboard(true);
}

} // namespace halvery
