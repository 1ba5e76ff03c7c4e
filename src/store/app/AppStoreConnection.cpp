// Going online and offline, keeping the session list in step, and the
// snapshot cache: debounced writes while live, cached list and content while
// the server is unreachable.

#include "store/app/AppStore.h"

#include "net/ServerError.h"
#include "net/api/SessionsAPI.h"
#include "store/app/SessionListRows.h"
#include "store/app/StoreHelpers.h"
#include "store/app/StoreLog.h"
#include "store/cache/SnapshotWriter.h"
#include "store/shell/WindowRegistry.h"

namespace halvery {

// ---------------------------------------------------------------- connection

void AppStore::goOnline()
{
    if (m_isReadOnly) {
        m_isReadOnly = false;
        Q_EMIT changed(Field::isReadOnly);
    }
    m_notices.setReadOnly(false);
    ++m_offlineLoadGeneration;
    m_startReadCurrent = false;
    assign(m_cachedAt, std::optional<double>(), Field::cachedAt);
    m_needsResubscribe = true;
    m_needsDraftFlush = true;
    if (m_serverListApplied) {
        QSet<QString> listed(m_sessionIDs.cbegin(), m_sessionIDs.cend());
        resubscribeAfterConnect(listed);
        flushOfflineDrafts(listed);
    }
    if (!m_pushSentThisConnection)
        sendPushRegistration();
    const QStringList ids = m_states.keys();
    for (const QString &id : ids) {
        SessionState *st = m_states.value(id);
        if (m_isReadOnly || !st->mcp().isShown)
            continue;
        MCPServersState mcp = st->mcp();
        mcp.isLoading = true;
        st->setMcp(mcp);
        send(AppToServer { AppToServer::McpServersGet { id } });
        armSheetTimeout(id, true);
    }
    for (const QString &id : ids) {
        SessionState *st = m_states.value(id);
        if (m_isReadOnly || !st->hooks().isShown)
            continue;
        HooksListingState hooks = st->hooks();
        hooks.isLoading = true;
        st->setHooks(hooks);
        send(AppToServer { AppToServer::HooksListingGet { id } });
        armSheetTimeout(id, false);
    }
}

void AppStore::goOffline()
{
    m_serverListApplied = false;
    m_pushSentThisConnection = false;
    m_lastPushRegistration.reset();
    m_pushRegistersSent = 0;
    // The next connection is told what this device shows once, whenever it is first asked.
    lastDeviceViewing.reset();
    m_subscribedOnConnection.clear();
    if (m_isReadOnly)
        return;
    m_isReadOnly = true;
    Q_EMIT changed(Field::isReadOnly);
    m_notices.setReadOnly(true);
    m_permissionSubscribes.clear();
    for (auto it = m_states.cbegin(); it != m_states.cend(); ++it) {
        SessionState &st = **it;
        st.setPermissions({});
        st.setPlaceholderPermissionIDs({});
        st.setPendingSend(std::nullopt);
        clearEarlierRequest(st, it.key());
    }
    // Sends still waiting for their echo go back into the composer.
    const QStringList waiting = m_states.keys();
    for (const QString &id : waiting)
        failUnconfirmedSend(id, kConnectionDroppedReason);
    // A start that never reached its server keeps the saved list and sidebar
    // it is reading (or has read) already: reading them again would only
    // apply the same hundreds of sessions a second time.
    if (!m_startReadCurrent) {
        const qint64 generation = ++m_offlineLoadGeneration;
        m_writer->read<QList<SessionMeta>>([](const SnapshotCache &cache) { return cache.loadMetas(); },
            [this, generation](QList<SessionMeta> metas) { applyCachedMetas(metas, generation); });
        loadCachedSidebar(generation);
    }
    for (const QString &id : m_windows.shownSessionIDs(m_config.entryID))
        loadCachedContent(id);
}

void AppStore::resubscribeAfterConnect(const QSet<QString> &listedIDs)
{
    if (!m_needsResubscribe || !m_connection.isOnline())
        return;
    m_needsResubscribe = false;
    const QStringList subscribed = m_subscribedIDs;
    for (const QString &id : subscribed) {
        if (!listedIDs.contains(id) || m_subscribedOnConnection.contains(id))
            continue;
        if (SessionState *st = m_states.value(id))
            clearEarlierRequest(*st, id);
        sendSubscribe(id, reconnectTailRows(id));
    }
}

// ---------------------------------------------------------------- session list

void AppStore::forgetSessionsMissing(const QList<SessionInfo> &list)
{
    QSet<QString> listed;
    for (const SessionInfo &info : list)
        listed.insert(info.id);
    QSet<QString> known(m_sessionIDs.cbegin(), m_sessionIDs.cend());
    for (auto it = m_states.cbegin(); it != m_states.cend(); ++it)
        known.insert(it.key());
    for (const QString &id : std::as_const(m_subscribedIDs))
        known.insert(id);
    QStringList gone = (known - listed).values();
    if (gone.isEmpty())
        return;
    gone.sort();
    qCInfo(lcStore).noquote() << "sessions gone from the server list:" << gone.join(QLatin1Char(','));
    forget(gone, Forget::missing);
}

void AppStore::noteAppearedSessions(const QList<SessionInfo> &list)
{
    QSet<QString> listed;
    for (const SessionInfo &info : list)
        listed.insert(info.id);
    if (m_listedSessionIDs) {
        for (const SessionInfo &info : list) {
            if (!m_listedSessionIDs->contains(info.id))
                noteAppeared(info);
        }
    }
    m_listedSessionIDs = listed;
    QSet<QString> unopened = m_unopenedSessionIDs;
    unopened.intersect(listed);
    setUnopenedSessionIDs(std::move(unopened));
}

void AppStore::noteAppeared(const SessionInfo &info)
{
    if (info.archivedAt || info.status == SessionStatus::ended || info.routine)
        return;
    QSet<QString> unopened = m_unopenedSessionIDs;
    unopened.insert(info.id);
    setUnopenedSessionIDs(std::move(unopened));
    if (onNewSession)
        onNewSession(info);
}

void AppStore::upsert(const SessionInfo &info)
{
    upsertSummary(info, nullptr);
}

void AppStore::upsert(SessionInfo &&info)
{
    // Taken over in a drain only, where the list tells nobody until the
    // drain ends, so the summary's new home is read safely right after.
    upsertSummary(info, m_drainDepth > 0 ? &info : nullptr);
}

void AppStore::upsertSummary(const SessionInfo &info, SessionInfo *owned)
{
    if (m_listedSessionIDs && !m_listedSessionIDs->contains(info.id)) {
        m_listedSessionIDs->insert(info.id);
        noteAppeared(info);
    }
    // A listed session's summary changes its one row; the list is copied
    // and sorted again only for a new session or a list with repeated ids.
    // (The lookup is this store's alone, never shared: finding an entry to
    // write copies nothing.)
    const auto known = m_sessionByID.find(info.id);
    if (known != m_sessionByID.end() && m_sessionByID.size() == m_sessions.size()) {
        // A streaming session's summaries differ in updatedAt first.
        if (known->updatedAt == info.updatedAt && *known == info)
            return;
        const bool inDrain = m_drainDepth > 0;
        const bool moves = known->updatedAt != info.updatedAt;
        // What the rest needs of a summary the row may take over.
        const QString id = info.id;
        const std::optional<double> boardUpdatedAt = info.boardUpdatedAt;
        const SessionListRows::Moved row
            = SessionListRows::update(m_sessions, m_sessionIDs, m_sessionByID, known, info, owned);
        if (row.updated) {
            SessionListRows::changed(*this, Field::sessions, inDrain);
            if (row.moved)
                SessionListRows::changed(*this, Field::sessionIDs, inDrain);
            syncSessionInfo(owned ? *known : info);
            if (moves) {
                QStringList kept = m_recentSelection;
                kept.removeIf([this](const QString &id) { return !m_sessionByID.contains(id); });
                if (kept.size() != m_recentSelection.size()) {
                    setRecentSelection(kept);
                    saveRecentSelection();
                }
            }
            reconcilePermissions();
            noteFirstBoardTimestamp(id, boardUpdatedAt);
            scheduleInfoSave(id);
            if (moves && m_withheldDrafts.contains(id))
                flushWithheldDrafts({ id });
            return;
        }
    }
    qsizetype found = -1;
    for (qsizetype i = 0; i < m_sessions.size(); ++i) {
        if (m_sessions.at(i).id == info.id) {
            found = i;
            break;
        }
    }
    if (found >= 0 && m_sessions.at(found) == info)
        return;
    if (found >= 0 && m_sessions.at(found).updatedAt == info.updatedAt) {
        QList<SessionInfo> list = m_sessions;
        list[found] = info;
        if (!(m_sessions == list)) {
            m_sessions = std::move(list);
            SessionListRows::changed(*this, Field::sessions, m_drainDepth > 0);
        }
        m_sessionByID.insert(info.id, info);
        syncSessionInfo(info);
        noteFirstBoardTimestamp(info.id, info.boardUpdatedAt);
        scheduleInfoSave(info.id);
        reconcilePermissions();
        return;
    }
    QList<SessionInfo> list = m_sessions;
    list.removeIf([&info](const SessionInfo &s) { return s.id == info.id; });
    list.append(info);
    setSessions(sortedNewestFirst(std::move(list)));
    noteFirstBoardTimestamp(info.id, info.boardUpdatedAt);
    scheduleInfoSave(info.id);
    if (m_withheldDrafts.contains(info.id))
        flushWithheldDrafts({ info.id });
}

QCoro::Task<void> AppStore::refreshSessions()
{
    if (m_isReadOnly)
        co_return;
    QPointer<AppStore> self(this);
    std::exception_ptr failure;
    QList<SessionInfo> list;
    try {
        const std::shared_ptr<SessionsAPI> api = sessionsAPI();
        QCoro::Task<QList<SessionInfo>> call = api->sessions();
        list = co_await call;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qCCritical(lcStore, "Refreshing sessions failed: %s", qUtf8Printable(userFacingMessage(failure)));
        co_return;
    }
    if (self)
        self->apply(ServerToApp { ServerToApp::Sessions { std::move(list) } });
}

void AppStore::noteFirstBoardTimestamp(const QString &id, std::optional<double> updatedAt)
{
    if (!updatedAt)
        return;
    SessionState &st = state(id);
    const auto listed = m_sessionByID.constFind(id);
    const bool serverSeen = listed != m_sessionByID.cend() && listed->seenBoardAt.has_value();
    if (!st.boardSeenAt() && !serverSeen)
        st.setBoardSeenAt(updatedAt);
}

void AppStore::syncSessionInfo(const SessionInfo &summary)
{
    // `summary` may be the list's own entry: after the owner hears of a
    // moved folder (and may change the list) the rest reads a copy.
    std::optional<SessionInfo> copy;
    const SessionInfo *info = &summary;
    SessionSync &sync = syncRecord(info->id);
    if (sync.folder != info->cwd) {
        const bool moved = sync.folder.has_value();
        sync.folder = info->cwd;
        if (moved && onNewSession) {
            info = &copy.emplace(summary);
            onNewSession(*info);
        }
    }
    // In a drain the state takes the newest summary once, as its writes finish.
    SessionState *st = m_states.value(info->id);
    if (st && m_drainDepth > 0)
        SessionListRows::holdStateInfo(*this, info->id);
    else if (st && st->info() != *info)
        st->setInfo(*info);
    updatePassageWaking(*info, st);
}

void AppStore::openInWindow(const QString &id, ShellState &window)
{
    window.requestComposerFocusOnOpen(id);
    if (window.isNewSessionSheetUp()) {
        window.setPendingOpen(id);
        window.setPendingOpenServer(m_config.entryID);
    } else {
        select(id, window);
    }
}

void AppStore::openListedStarts()
{
    const QStringList ids = m_pendingStarts.keys();
    for (const QString &id : ids) {
        const QPointer<ShellState> window = m_pendingStarts.value(id).window;
        if (!window || !m_sessionByID.contains(id))
            continue;
        m_pendingStarts.remove(id);
        openInWindow(id, *window);
    }
}

void AppStore::applyBranched(const SessionInfo &info)
{
    upsert(info);
    if (ShellState *window = m_windows.current())
        openInWindow(info.id, *window);
}

// ---------------------------------------------------------------- snapshot cache

// Every info the server lists or sends; the writer decides what to keep.
void AppStore::scheduleInfoSave(const QString &id)
{
    m_writer->scheduleInfoSave(id);
}

void AppStore::scheduleContentSave(const QString &id)
{
    const auto sync = m_syncs.constFind(id);
    if (sync == m_syncs.cend() || !sync->isLiveData)
        return;
    m_writer->scheduleContentSave(id);
}

void AppStore::loadCachedSidebar(qint64 generation)
{
    m_writer->read<std::optional<CachedSidebar>>([](const SnapshotCache &cache) { return cache.loadSidebar(); },
        [this, generation](std::optional<CachedSidebar> sidebar) {
            // Like the saved list: shown offline, and at start until the connection first
            // changes (which raises the generation); never over what the server sent.
            if (!sidebar || generation != m_offlineLoadGeneration)
                return;
            if (sidebar->order)
                assign(m_sidebarOrder, *sidebar->order, Field::sidebarOrder);
            if (sidebar->routines)
                assign(m_routines, *sidebar->routines, Field::routines);
        });
}

void AppStore::saveSidebar()
{
    const CachedSidebar sidebar { m_sidebarOrder, m_routines, m_clock.nowMs() };
    m_cache.writeLater(
        [cache = m_cache, sidebar] { return QList<SnapshotFiles::FileWrite> { cache.sidebarFile(sidebar) }; },
        [](const QString &error) {
            if (!error.isEmpty())
                qCWarning(lcStore).noquote() << "could not save the sidebar's order and routines:" << error;
        });
}

void AppStore::applyCachedMetas(const QList<SessionMeta> &metas, qint64 generation)
{
    // Shown while offline, and at start until the connection first changes
    // (which raises the generation); never over a list from the server.
    if (generation != m_offlineLoadGeneration || (!m_isReadOnly && m_serverListApplied))
        return;
    // The saved sessions the list lacks, after the listed ones, copied once
    // into a list with room for all (a start applies hundreds at once).
    QList<SessionInfo> list = m_sessions;
    list.reserve(m_sessions.size() + metas.size());
    for (const SessionMeta &meta : metas) {
        if (!m_sessionByID.contains(meta.info.id))
            list.append(meta.info);
    }
    if (list.size() > m_sessions.size())
        setSessions(sortedNewestFirst(std::move(list)));
    std::optional<double> newest;
    QStringList ids;
    ids.reserve(metas.size());
    for (const SessionMeta &meta : metas) {
        m_writer->noteSavedInfo(meta.info.id, meta.info);
        ids.append(meta.info.id);
        if (!newest || meta.savedAt > *newest)
            newest = meta.savedAt;
    }
    assign(m_cachedAt, newest, Field::cachedAt);
    if (ids.isEmpty())
        return;
    loadCachedDrafts(ids, [this, generation](const QList<LoadedDraft> &drafts) {
        if (generation != m_offlineLoadGeneration)
            return;
        for (const LoadedDraft &loaded : drafts)
            applyCachedDraft(loaded);
    });
}

void AppStore::loadCachedContent(const QString &id)
{
    if (!m_isReadOnly)
        return;
    const SessionSync sync = m_syncs.value(id);
    SessionState *st = m_states.value(id);
    if (sync.isLiveData || (st && st->cachedAt()) || sync.cachedContentLoaded)
        return;
    syncRecord(id).cachedContentLoaded = true;
    const qint64 generation = m_offlineLoadGeneration;
    m_writer->read<std::optional<SessionContent>>([id](const SnapshotCache &cache) { return cache.loadContent(id); },
        [this, id, generation](std::optional<SessionContent> content) { applyCachedContent(content, id, generation); });
}

void AppStore::applyCachedContent(const std::optional<SessionContent> &content, const QString &id, qint64 generation)
{
    if (m_syncs.contains(id))
        m_syncs[id].cachedContentLoaded = false;
    if (generation != m_offlineLoadGeneration || !m_isReadOnly || m_syncs.value(id).isLiveData || !content)
        return;
    SessionState &st = state(id);
    st.setChat(content->chat);
    st.setEarlierRows(0);
    st.setEarlierPrompts({});
    st.setEarlierRuns({});
    st.setServerBoard(content->board);
    st.setPendingBoardDeletes({});
    st.setBoard(content->board);
    st.setCachedAt(content->savedAt);
    st.setIsLoaded(true);
    st.setIsBoardLoaded(true);
    if (content->board)
        noteSessionRef(*content->board);
}

} // namespace halvery
