// Board, panel, push-test and draft handlers in their first form: the live
// data lands in the session's state and counts as live. The board-delete,
// draft-conflict and passage features build on these.

#include "store/AppStore.h"

#include "store/StoreHelpers.h"

namespace halvery {

void AppStore::applyBoard(const BoardView &board)
{
    SessionState &st = state(board.id);
    st.setServerBoard(board);
    showHidingPendingDeletes(st);
    st.setIsBoardLoaded(true);
    st.setCachedAt(std::nullopt);
    if (board.sessionRef && !board.sessionRef->isEmpty())
        syncRecord(board.id).knownSessionRef = board.sessionRef;
    noteFirstBoardTimestamp(board.id, board.updatedAt);
    syncRecord(board.id).isLiveData = true;
    scheduleContentSave(board.id);
}

void AppStore::applyBoardNone(const QString &id)
{
    SessionState &st = state(id);
    st.setServerBoard(std::nullopt);
    st.setPendingBoardDeletes({});
    st.setBoard(std::nullopt);
    st.setIsBoardLoaded(true);
    syncRecord(id).isLiveData = true;
    scheduleContentSave(id);
}

void AppStore::showHidingPendingDeletes(SessionState &state)
{
    // Until pending deletes are hidden on the shown board, it is the server's.
    if (state.serverBoard())
        state.setBoard(state.serverBoard());
}

void AppStore::restoreBoardDeletes(const QString &id)
{
    SessionState *st = m_states.value(id);
    if (!st || st->pendingBoardDeletes().isEmpty())
        return;
    st->setPendingBoardDeletes({});
    showHidingPendingDeletes(*st);
}

void AppStore::applyMCPServers(
    const QString &id, const QList<McpServerInfo> &servers, const std::optional<McpReconnectResult> &reconnect)
{
    SessionState &st = state(id);
    MCPServersState mcp = st.mcp();
    mcp.servers = servers;
    mcp.isLoading = false;
    mcp.failure.reset();
    if (reconnect) {
        mcp.reconnecting.remove(reconnect->name);
        if (reconnect->error)
            mcp.reconnectErrors.insert(reconnect->name, *reconnect->error);
        else
            mcp.reconnectErrors.remove(reconnect->name);
    }
    st.setMcp(mcp);
}

void AppStore::applyHooksListing(const QString &id, const HooksListing &listing)
{
    SessionState &st = state(id);
    HooksListingState hooks = st.hooks();
    hooks.listing = listing;
    hooks.isLoading = false;
    hooks.failure.reset();
    st.setHooks(hooks);
}

bool AppStore::failWaitingPassageRequest(const QString &, const QString &)
{
    return false;
}

bool AppStore::failWaitingMCPServers(const QString &id, const QString &message)
{
    SessionState *st = m_states.value(id);
    if (!st || !st->mcp().isLoading)
        return false;
    MCPServersState mcp = st->mcp();
    mcp.isLoading = false;
    mcp.failure = message;
    st->setMcp(mcp);
    return true;
}

bool AppStore::failWaitingHooks(const QString &id, const QString &message)
{
    SessionState *st = m_states.value(id);
    if (!st || !st->hooks().isLoading)
        return false;
    HooksListingState hooks = st->hooks();
    hooks.isLoading = false;
    hooks.failure = message;
    st->setHooks(hooks);
    return true;
}

bool AppStore::failPendingSend(const QString &id, const QString &message)
{
    SessionState *st = m_states.value(id);
    if (!st || !st->unconfirmedSend())
        return false;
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
    SessionSync &sync = syncRecord(id);
    sync.serverDraftUpdatedAt = updatedAt;
    sync.syncedDraft = text;
    if (senderID == m_clientId)
        return; // our own draft coming back
    SessionState &st = state(id);
    if (st.isComposerEditing())
        st.setReceivedDraftWhileEditing(text);
    else
        st.applyReceivedDraft(text);
}

void AppStore::applyDraftAppend(const QString &id, const QString &text, double updatedAt)
{
    if (text.isEmpty())
        return;
    SessionState &st = state(id);
    const QString current = st.draftText();
    const QString joined = current.trimmed().isEmpty() ? text : current + QLatin1Char('\n') + text;
    SessionSync &sync = syncRecord(id);
    sync.serverDraftUpdatedAt = updatedAt;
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
    syncRecord(id).hasCachedDraft = true;
    SessionState &st = state(id);
    if (st.draftText().isEmpty())
        st.applyReceivedDraft(draft->text);
}

} // namespace halvery
