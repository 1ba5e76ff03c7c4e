// Choosing the session a window shows, the subscriptions that follow from
// it, panel refreshes and the server's recent folders.

#include "store/app/AppStore.h"

#include "net/socket/MessageSource.h"
#include "net/ServerError.h"
#include "store/app/StoreLog.h"
#include "store/shell/WindowRegistry.h"

namespace halvery {

// Returns the window that ends up showing the session, which may not be the one passed in. With no
// id it empties the window and leaves the subscriptions alone.
ShellState *AppStore::select(const std::optional<QString> &id, ShellState &window)
{
    if (id) {
        QStringList recent = m_recentSelection;
        // Moves the id to the front without duplicates: with A, B, C, choosing C gives C, A, B.
        // Choosing the first one again changes nothing and saves nothing.
        recent.removeAll(*id);
        recent.prepend(*id);
        if (recent.size() > kRecentSelectionLimit)
            recent.resize(kRecentSelectionLimit);
        if (recent != m_recentSelection) {
            setRecentSelection(recent);
            saveRecentSelection();
        }
        if (m_unopenedSessionIDs.contains(*id)) {
            QSet<QString> unopened = m_unopenedSessionIDs;
            unopened.remove(*id);
            setUnopenedSessionIDs(std::move(unopened));
        }
        // If another window already shows the session, that one comes forward and the given window
        // keeps its own selection. The recent list and the unopened mark are updated by then, so
        // this counts as opening too.
        ShellState *showing = m_windows.window(m_config.entryID, *id);
        if (showing && showing != &window) {
            if (showing->bringToFront)
                showing->bringToFront();
            return showing;
        }
    }
    // The popovers of the session the window leaves close; a window that
    // shows another server's session leaves nothing of this store.
    const std::optional<QString> previous = isActingFor(window) ? window.selectedID() : std::nullopt;
    if (previous && previous != id) {
        if (SessionState *st = m_states.value(*previous)) {
            st->setPendingModelEffortChange(std::nullopt);
            st->setOptionsPopover(std::nullopt);
            st->setOptionsHighlight(std::nullopt);
            st->setOpenedDraftImageID(std::nullopt);
        }
    }
    if (!id) {
        window.select(std::nullopt, std::nullopt);
        reconcilePermissions();
        return &window;
    }
    // Must precede the reading of the shown sessions below, which decides which subscriptions may
    // be dropped.
    window.select(*id, m_config.entryID);
    loadCachedContent(*id);
    // Read before the id is moved to the end, where the latest choice belongs; afterwards the list
    // would always contain it.
    const bool wasSubscribed = m_subscribedIDs.contains(*id);
    m_subscribedIDs.removeAll(*id);
    m_subscribedIDs.append(*id);
    if (m_connection.isOnline() && !wasSubscribed)
        sendSubscribe(*id, reconnectTailRows(*id));
    const QSet<QString> shown = m_windows.shownSessionIDs(m_config.entryID);
    // At least three subscriptions are kept, more if more sessions are shown. With A, B, C, D
    // where A and D are shown, the limit is 3 and B goes, being the oldest one not shown.
    const qsizetype limit = std::max<qsizetype>(3, shown.size());
    while (m_subscribedIDs.size() > limit) {
        qsizetype victim = -1;
        if (shown.isEmpty()) {
            victim = 0;
        } else {
            for (qsizetype i = 0; i < m_subscribedIDs.size(); ++i) {
                if (!shown.contains(m_subscribedIDs.at(i))) {
                    victim = i;
                    break;
                }
            }
        }
        // Every remaining subscription is on show, so the loop has to stop here or it would never
        // end.
        if (victim < 0)
            break;
        const QString dropped = m_subscribedIDs.takeAt(victim);
        m_subscribedOnConnection.remove(dropped);
        if (m_connection.isOnline())
            send(AppToServer { AppToServer::Unsubscribe { dropped } });
    }
    reconcilePermissions();
    return &window;
}

// The number of rows to ask for follows what is already held, within the minimum and maximum; a
// session without state gets the minimum.
qint64 AppStore::reconnectTailRows(const QString &id)
{
    SessionState *st = m_states.value(id);
    if (!st)
        return kMinTailRows;
    // Rows are grouped after the chat write's open-row bookkeeping.
    st->finishChatWrite();
    return std::clamp<qint64>(st->chatRows().size(), kMinTailRows, kMaxTailRows);
}

void AppStore::sendSubscribe(const QString &id, qint64 tailRows)
{
    // The session's own info comes first; the list entry is consulted when that info is absent or
    // holds no permission.
    std::optional<PendingPermissionInfo> pending;
    if (SessionState *st = m_states.value(id); st && st->info() && st->info()->permission)
        pending = st->info()->permission;
    else if (const auto listed = m_sessionByID.constFind(id); listed != m_sessionByID.cend())
        pending = listed->permission;
    if (pending)
        m_permissionSubscribes.insert(pending->requestId);
    m_subscribedOnConnection.insert(id);
    send(AppToServer { AppToServer::Subscribe { id, tailRows } });
}

void AppStore::refreshMCPServers(const QString &id)
{
    if (m_isReadOnly)
        return;
    SessionState &st = state(id);
    MCPServersState mcp = st.mcp();
    // Only the flag changes on the copy, so the listing loaded earlier stays while the new one is
    // awaited.
    mcp.isLoading = true;
    st.setMcp(mcp);
    send(AppToServer { AppToServer::McpServersGet { id } });
    armSheetTimeout(id, true);
}

void AppStore::refreshHooks(const QString &id)
{
    if (m_isReadOnly)
        return;
    SessionState &st = state(id);
    HooksListingState hooks = st.hooks();
    hooks.isLoading = true;
    st.setHooks(hooks);
    send(AppToServer { AppToServer::HooksListingGet { id } });
    // The second argument selects the sheet the timeout belongs to: false for hooks, true for the
    // MCP servers.
    armSheetTimeout(id, false);
}

// A failed load does not move the loaded time, so the next call tries again instead of counting
// the list as fresh.
void AppStore::refreshRecentFoldersIfStale()
{
    if (m_recentFoldersLoadedAt && m_clock.nowMs() - *m_recentFoldersLoadedAt < double(kRecentFoldersFreshMs))
        return;
    if (m_isLoadingRecentFolders)
        return;
    // The store is passed as a parameter because parameters are copied into the coroutine frame,
    // while a capture would die with the lambda at the end of this statement.
    [](AppStore *store) -> QCoro::Task<void> { co_await store->refreshRecentFolders(); }(this);
}

// Returns a message only when the load failed. An empty result means success, a load already
// running, or a store that is gone.
QCoro::Task<std::optional<QString>> AppStore::refreshRecentFolders()
{
    if (m_isLoadingRecentFolders)
        co_return std::nullopt;
    m_isLoadingRecentFolders = true;
    QPointer<AppStore> self(this);
    std::optional<QList<FolderEntry>> folders;
    std::exception_ptr failure;
    try {
        // A missing loader is thrown into the same catch as a failed call, so the loading flag is
        // still cleared below.
        if (!m_config.recentFolders)
            throw ServerError::unreachable();
        folders = co_await m_config.recentFolders();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    m_isLoadingRecentFolders = false;
    if (folders) {
        assign(m_recentFolders, std::move(*folders), Field::recentFolders);
        m_recentFoldersLoadedAt = m_clock.nowMs();
        co_return std::nullopt;
    }
    const QString message = userFacingMessage(failure);
    qCWarning(lcStore).noquote() << "recent folders not loaded:" << message;
    co_return message;
}

} // namespace halvery
