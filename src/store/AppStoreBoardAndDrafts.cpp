// Board, panel, push-test and draft handlers in their first form: the live
// data lands in the session's state and counts as live. The board-delete,
// draft-conflict and passage features build on these.

#include "store/AppStore.h"

#include "store/BoardHider.h"
#include "store/BoardSwipeHold.h"
#include "store/StoreHelpers.h"

namespace halvery {

// Takes in a board from the server. The board itself is stored unfiltered; what the user sees is
// derived from it in reconcilePendingBoardDeletes(), which leaves out targets whose delete is
// still pending.
void AppStore::applyBoard(const BoardView &board)
{
    SessionState &st = state(board.id);
    // The server board must be set before the reconcile step, because showHidingPendingDeletes()
    // reads it from the state.
    st.setServerBoard(board);
    reconcilePendingBoardDeletes(st, board);
    // The content no longer comes from the cache, so its cache time goes.
    st.setCachedAt(std::nullopt);
    st.setIsLoaded(true);
    st.setIsBoardLoaded(true);
    noteFirstBoardTimestamp(board.id, board.updatedAt);
    noteSessionRef(board);
    syncRecord(board.id).isLiveData = true;
    applyPassageRequest(board.id);
    scheduleContentSave(board.id);
}

void AppStore::applyBoardNone(const QString &id)
{
    // Only the shown board goes: the server board and the pending deletes
    // stay for the next board that arrives.
    SessionState &st = state(id);
    st.setBoard(std::nullopt);
    st.setCachedAt(std::nullopt);
    // Having no board is an answer too, so the board counts as loaded and the data as live.
    st.setIsBoardLoaded(true);
    syncRecord(id).isLiveData = true;
    scheduleContentSave(id);
}

// Carries the pending deletes over to a new board. With three pending and one target gone from the
// new board, two remain at their new positions and the timeouts keep running.
void AppStore::reconcilePendingBoardDeletes(SessionState &state, const BoardView &board)
{
    QList<BoardPendingDelete> remaining;
    for (BoardPendingDelete pending : state.pendingBoardDeletes()) {
        // A target the new board no longer has is a delete that took effect.
        const std::optional<BoardTarget> moved = BoardSwipeHold::resolve(pending.target, pending.boardAtDelete, board);
        if (!moved)
            continue;
        pending.target = *moved;
        remaining.append(std::move(pending));
    }
    // Taken before the move below, which leaves the list in no state to be asked.
    const bool none = remaining.isEmpty();
    state.setPendingBoardDeletes(std::move(remaining));
    // Timeouts are cancelled by board id, not per delete, so this waits until no delete is left.
    if (none)
        cancelBoardDeleteTimeouts(board.id);
    // Needed even with nothing pending, as this is the step that puts the new board on show.
    showHidingPendingDeletes(state);
}

void AppStore::noteSessionRef(const BoardView &board)
{
    // An empty reference counts as none, so the two do not register as a change.
    std::optional<QString> ref = board.sessionRef;
    if (ref && ref->isEmpty())
        ref.reset();
    SessionSync &sync = syncRecord(board.id);
    if (sync.knownSessionRef != ref)
        sync.knownSessionRef = std::move(ref);
}

void AppStore::showHidingPendingDeletes(SessionState &state)
{
    // With no server board there is nothing to derive from, and the shown board stays as it is.
    if (!state.serverBoard())
        return;
    state.setBoard(BoardHider::hidingPendingDeletes(*state.serverBoard(), state.pendingBoardDeletes()));
}

// Gives up on all pending deletes of a session and brings their targets back into view. An unknown
// id or an empty list changes nothing.
void AppStore::restoreBoardDeletes(const QString &id)
{
    SessionState *st = m_states.value(id);
    if (!st || st->pendingBoardDeletes().isEmpty())
        return;
    // The list is emptied before the shown board is rebuilt, or the targets would stay hidden.
    st->setPendingBoardDeletes({});
    cancelBoardDeleteTimeouts(id);
    showHidingPendingDeletes(*st);
}

void AppStore::applyMCPServers(
    const QString &id, const QList<McpServerInfo> &servers, const std::optional<McpReconnectResult> &reconnect)
{
    SessionState &st = state(id);
    // An answer for a panel that is not shown is dropped.
    if (!st.mcp().isShown)
        return;
    MCPServersState mcp = st.mcp();
    mcp.servers = servers;
    mcp.isLoading = false;
    mcp.failure.reset();
    if (reconnect) {
        // Only the server named in the result stops reconnecting; others still under way stay
        // marked.
        mcp.reconnecting.remove(reconnect->name);
        if (reconnect->error)
            mcp.reconnectErrors.insert(reconnect->name, *reconnect->error);
    }
    st.setMcp(mcp);
}

void AppStore::applyHooksListing(const QString &id, const HooksListing &listing)
{
    SessionState &st = state(id);
    if (!st.hooks().isShown)
        return;
    HooksListingState hooks = st.hooks();
    hooks.listing = listing;
    hooks.isLoading = false;
    hooks.failure.reset();
    st.setHooks(hooks);
}

void AppStore::resolvePushTest(const std::optional<PushTestResult> &result)
{
    m_lastPushTestResult = result;
}

// Reports whether a waiting panel took the message; false means that nothing was changed. A panel
// that has finished loading but still has one server reconnecting counts as waiting.
bool AppStore::failWaitingMCPServers(const QString &id, const QString &message)
{
    // The panel waits while it is shown and loading or reconnecting a server.
    SessionState *st = m_states.value(id);
    if (!st)
        return false;
    MCPServersState mcp = st->mcp();
    if (!mcp.isShown || (!mcp.isLoading && mcp.reconnecting.isEmpty()))
        return false;
    mcp.isLoading = false;
    mcp.failure = message;
    // One failure ends every reconnect, since the panel would otherwise keep waiting. The servers
    // listed so far stay.
    mcp.reconnecting.clear();
    st->setMcp(mcp);
    return true;
}

// The hooks panel's counterpart of failWaitingMCPServers(), with loading as the only thing to wait
// for.
bool AppStore::failWaitingHooks(const QString &id, const QString &message)
{
    SessionState *st = m_states.value(id);
    if (!st || !st->hooks().isShown || !st->hooks().isLoading)
        return false;
    HooksListingState hooks = st->hooks();
    hooks.isLoading = false;
    hooks.failure = message;
    st->setHooks(hooks);
    return true;
}

// Ends a send that was never confirmed: its text goes back through mergeRestoredText() and the
// failure is shown. False when no send was waiting.
bool AppStore::failPendingSend(const QString &id, const QString &message)
{
    SessionState *st = m_states.value(id);
    if (!st || !st->unconfirmedSend())
        return false;
    // A copy, because prompt and command point into it while the state is being changed.
    const UnconfirmedSend unconfirmed = *st->unconfirmedSend();
    if (const auto *prompt = std::get_if<SendCall::Prompt>(&unconfirmed.call.kind))
        mergeRestoredText(prompt->text, *st);
    else if (const auto *command = std::get_if<SendCall::Command>(&unconfirmed.call.kind))
        mergeRestoredText(command->text, *st);
    st->setUnconfirmedSend(std::nullopt);
    st->setPendingSend(std::nullopt);
    st->setSendFailure(QStringLiteral("Not sent: ") + message);
    return true;
}

void AppStore::applyDraft(const QString &id, const QString &text, double updatedAt,
    const std::optional<QString> &senderID, const QList<ChatImage> &, const QList<ChatFile> &)
{
    // Recorded before the sender is checked, so that our own draft coming back still updates the
    // synced text and time.
    SessionSync &sync = syncRecord(id);
    sync.serverDraftUpdatedAt = updatedAt;
    sync.syncedDraft = text;
    if (senderID == m_clientId)
        return; // our own draft coming back
    SessionState &st = state(id);
    // A draft that arrives while the user is typing is set aside instead of replacing the text.
    if (st.isComposerEditing())
        st.setReceivedDraftWhileEditing(text);
    else
        st.applyReceivedDraft(text);
}

// Adds text below the current draft: "a" and "b" give "a", a line break and "b". A draft of
// nothing but white space is replaced, which avoids a blank first line.
void AppStore::applyDraftAppend(const QString &id, const QString &text, double updatedAt)
{
    if (text.isEmpty())
        return;
    SessionState &st = state(id);
    const QString current = st.draftText();
    const QString joined = current.trimmed().isEmpty() ? text : current + QLatin1Char('\n') + text;
    SessionSync &sync = syncRecord(id);
    sync.serverDraftUpdatedAt = updatedAt;
    // The joined text is recorded as synced, not just the added part, because it is what the
    // composer then holds.
    sync.syncedDraft = joined;
    st.applyReceivedDraft(joined);
}

void AppStore::applyPromptRestored(
    const QString &id, const QString &text, const QList<ChatImage> &, const QList<ChatFile> &)
{
    mergeRestoredText(text, state(id));
}

void AppStore::flushOfflineDrafts(const QSet<QString> &)
{
    m_needsDraftFlush = false;
}

void AppStore::loadCachedDraft(const QString &id)
{
    const std::optional<CachedDraft> draft = m_cache.loadDraft(id);
    if (!draft)
        return;
    // Noted even when the cached text is not used below.
    syncRecord(id).hasCachedDraft = true;
    SessionState &st = state(id);
    // The cache only fills an empty composer and never overwrites text. Unlike in
    // applyDraftAppend(), white space alone counts as text here.
    if (st.draftText().isEmpty())
        st.applyReceivedDraft(draft->text);
}

} // namespace halvery
