/*
 * Runs one server's store from start to stop: it reads messages and connection states, applies
 * them to the session list and the per-session states, and keeps the session index, permission
 * cards, recent selection and errors in step with them. Two coroutines carry the input: messages
 * gather in a batch that applyBatch() drains, while connection states go straight to
 * setConnection(). A stream generation number ends coroutines of an earlier run, and the drain
 * depth postpones derived chat work until a drain closes. The list in m_sessions is the source for
 * m_sessionByID and m_sessionIDs, so the index has to be rebuilt after the list changes.
 */
#include "store/app/AppStore.h"

#include "store/session/CommandRunTracker.h"

#include "net/api/SessionsAPI.h"
#include "net/api/WorkspaceAPI.h"
#include "net/socket/MessageSource.h"
#include "store/app/ScriptOutputStore.h"
#include "store/app/SessionListRows.h"
#include "store/app/StoreLog.h"
#include "store/board/BoardMediaCache.h"
#include "store/cache/SnapshotWriter.h"
#include "store/composer/MentionSource.h"
#include "store/images/ChatImageCache.h"
#include "store/prefs/Preferences.h"
#include "store/shell/WindowRegistry.h"

#include <QtCore/QUuid>
#include <QtCore/QVariantMap>

namespace halvery {

// Members are initialised in the header's declaration order, so m_config is ready when m_notices
// reads it. The parameter config has been moved from by then and must not be used in the body.
AppStore::AppStore(MessageSource &source, SnapshotCache cache, WindowRegistry &windows, Preferences &defaults,
    Clock &clock, Config config, QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_cache(std::move(cache))
    , m_windows(windows)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_config(std::move(config))
    , m_clientId(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
    , m_notices(clock, m_config.noticeDisplayDurationMs)
    , m_scriptOutputs(std::make_unique<ScriptOutputStore>())
{
    std::shared_ptr<MentionAPI> mentionAPI = m_config.mentionAPI;
    // When neither source offers mentions the cast leaves a null pointer, and the mention source
    // is still created, so mentions() can dereference m_mentions without a check.
    if (!mentionAPI)
        mentionAPI = std::dynamic_pointer_cast<MentionAPI>(m_config.api);
    m_mentions = std::make_unique<MentionSource>(std::move(mentionAPI), m_config.mentionFileQueryDelayMs, clock);

    // Filled in here because imageCache() dereferences the pointer unchecked; a cache given in the
    // config is kept as it is.
    if (!m_config.imageCache)
        m_config.imageCache = std::make_shared<ChatImageCache>(m_config.api, ChatImageCache::kDefaultMemoryLimitBytes);
    // The server's board media cache lives as long as the store (see BoardMediaCache::of).
    new BoardMediaCache(m_config.api, BoardMediaCache::kDefaultMemoryLimitBytes, this);
    // The sessions this server's windows already show count as subscribed.
    QStringList shown = m_windows.shownSessionIDs(m_config.entryID).values();
    // Sorted so that the order of subscribed ids, which reconcilePermissions() follows, does not
    // depend on how the windows listed them.
    shown.sort();
    m_subscribedIDs = shown;
    loadRecentSelection();

    SnapshotWriter::Source writerSource;
    // The writer asks the store for current values when it needs them, through these three
    // callbacks. They look up without inserting: an unknown id gives false, nothing or a null
    // pointer, and no empty record is left behind, as syncRecord() would leave one.
    writerSource.isLiveData = [this](const QString &id) {
        const auto sync = m_syncs.constFind(id);
        return sync != m_syncs.cend() && sync->isLiveData;
    };
    writerSource.info = [this](const QString &id) -> std::optional<SessionInfo> {
        const auto it = m_sessionByID.constFind(id);
        if (it == m_sessionByID.cend())
            return std::nullopt;
        return *it;
    };
    writerSource.state = [this](const QString &id) { return m_states.value(id); };
    m_writer = std::make_unique<SnapshotWriter>(m_cache, m_clock, std::move(writerSource), m_config.saveDelayMs);

    connect(&m_notices, &NoticeCenter::hideKindRequested, this, [this](NoticeKind kind) {
        if (!m_isReadOnly)
            send(AppToServer::noticesHide(kind));
    });
    connect(&m_notices, &NoticeCenter::noticeChanged, this, [this] { Q_EMIT changed(Field::hiddenNoticeKinds); });
    // The sidebar's order and routines from a live connection are kept for the offline copy.
    connect(this, &AppStore::changed, this, [this](Field field) {
        // Without the online check, a sidebar or routine change made while the server is away
        // would overwrite the offline copy with values that did not come from a live connection.
        if ((field == Field::sidebarOrder || field == Field::routines) && m_connection.isOnline())
            saveSidebar();
    });
}

// The order matters: the waiting push test is answered while the store is still whole, then the
// streams end, then the timers go, and the wait for the writer comes last, after the steps that
// could still hand it work.
AppStore::~AppStore()
{
    // A push test still waiting ends without an answer.
    resolvePushTest(std::nullopt);
    // Does nothing when the store was never started or was already stopped.
    stop();
    m_sessionTimers.clear();
    m_errorClearTask.cancel();
    if (m_writer)
        m_writer->waitForWrites();
}

// ---------------------------------------------------------------- lifecycle

void AppStore::start()
{
    // m_batch doubles as the started flag, so a second start() without a stop() between them
    // changes nothing.
    if (m_batch)
        return;
    m_batch = std::make_shared<MessageBatch<ServerToApp>>();
    // Each run has its own number. From 0, the first start makes it 1, a stop 2 and the next start
    // 3, so a coroutine still holding 1 sees the mismatch when it next wakes and returns.
    const quint64 generation = ++m_streamGeneration;
    // QCoro tasks begin running when called and go on after the returned task is dropped. Both
    // readers are therefore set up before m_source.start() can produce anything.
    readMessages(m_batch, generation);
    followConnection(generation);
    m_source.start();
    // The writer learns which sessions have a saved copy whatever the
    // connection does first, so every later list and summary keeps those
    // copies current (the offline read is dropped once the server answers).
    // Read off this thread while the first window is built, the saved list
    // is also what the windows show until the connection settles: a change
    // of the connection makes this read stale, and the server's list or the
    // offline read takes its place.
    const qint64 loadGeneration = m_offlineLoadGeneration;
    m_startReadCurrent = true;
    m_writer->read<QList<SessionMeta>>([](const SnapshotCache &cache) { return cache.loadMetas(); },
        [this, loadGeneration](const QList<SessionMeta> &metas) {
            // This part runs even if the read has gone stale, because the writer needs to know
            // which copies exist; the generation handed to applyCachedMetas() concerns showing the
            // list.
            for (const SessionMeta &meta : metas) {
                m_writer->noteSavedInfo(meta.info.id, meta.info);
                // The server's list may have come in before this read finished. Its summary is
                // then newer than the saved one, so a save is scheduled to bring the copy up to
                // date.
                if (m_sessionByID.contains(meta.info.id))
                    m_writer->scheduleInfoSave(meta.info.id);
            }
            applyCachedMetas(metas, loadGeneration);
        });
    loadCachedSidebar(loadGeneration);
}

void AppStore::stop()
{
    if (!m_batch)
        return;
    // The generation moves before the batch and the source are closed, so a reader that wakes
    // during the rest of the stop ends itself instead of delivering.
    ++m_streamGeneration;
    m_batch->close();
    m_batch.reset();
    m_source.stop();
}

QCoro::Task<void> AppStore::readMessages(std::shared_ptr<MessageBatch<ServerToApp>> batch, quint64 generation)
{
    // The store can be destroyed while the coroutine is suspended, so after each co_await it is
    // reached through this guarded pointer and not through this.
    QPointer<AppStore> self(this);
    AsyncStream<ServerToApp> &stream = m_source.messages();
    while (true) {
        std::optional<ServerToApp> message = co_await stream.next();
        // The order of the tests counts: an empty result means the stream has ended, and self must
        // be known to be alive before its generation is read.
        if (!message || !self || self->m_streamGeneration != generation)
            co_return;
        // The callback checks self again because it may run later than this line, when the store
        // could be gone.
        MessageBatch<ServerToApp>::deliver(batch, std::move(*message), self.data(), [self](QList<ServerToApp> &&taken) {
            if (self)
                self->applyBatch(std::move(taken));
        });
    }
}

// Follows the same pattern as readMessages(), but without a batch: every state is applied as it
// arrives, so no short change of connection is merged away.
QCoro::Task<void> AppStore::followConnection(quint64 generation)
{
    QPointer<AppStore> self(this);
    AsyncStream<ConnectionState> &stream = m_source.connection();
    while (true) {
        std::optional<ConnectionState> state = co_await stream.next();
        if (!state || !self || self->m_streamGeneration != generation)
            co_return;
        self->setConnection(*state);
    }
}

void AppStore::setConnection(ConnectionState state)
{
    // Copied out first, since state may be moved into m_connection before the kind is used at the
    // end.
    const ConnectionState::Kind kind = state.kind;
    // Applies to the step from not online to online; a repeated Online keeps the records. They are
    // cleared before changed is emitted, so whatever an observer reports in answer to the signal
    // is not wiped afterwards.
    if (kind == ConnectionState::Kind::Online && !m_connection.isOnline()) {
        // A new connection: it is told what this device shows, and subscribed, afresh.
        lastDeviceViewing.reset();
        m_subscribedOnConnection.clear();
    }
    if (!(m_connection == state)) {
        m_connection = std::move(state);
        Q_EMIT changed(Field::connection);
    } else {
        // States that compare equal can still carry a different error, so the newest one is kept,
        // without notifying anyone.
        m_connection.error = state.error;
    }
    // Judged by the kind that came in and not by a change, so a repeated Online or Offline runs
    // its handler again, after observers have been told.
    if (kind == ConnectionState::Kind::Online)
        goOnline();
    else if (kind == ConnectionState::Kind::Offline)
        goOffline();
}

void AppStore::applyBatch(QList<ServerToApp> &&messages)
{
    // A streaming reply arrives as many small chat updates, often with the
    // session's summary between them and other sessions streaming beside
    // it. Every message is applied in order, as on its own; only the chat
    // writes' notification and derived state (turn, activity, open rows)
    // wait, once per session, so a drain costs what it changes.
    struct Scope
    {
        AppStore &store;
        explicit Scope(AppStore &s)
            : store(s)
        {
            ++store.m_drainDepth;
        }
        ~Scope()
        {
            // Drains can nest, and only the outermost one finishes the waiting work. Doing it in a
            // destructor covers every way out of the function.
            if (--store.m_drainDepth == 0) {
                store.finishDeferredChatWrites();
                SessionListRows::drainEnded(store);
            }
        }
    } scope(*this);
    for (ServerToApp &message : messages) {
        const auto *chat = std::get_if<ServerToApp::Chat>(&message.value);
        // With chat A, summary A, chat A, board, the first three leave A's write waiting and the
        // board finishes it once before being applied. A chat reset counts as another message: it
        // must find the earlier writes finished.
        const bool keepsWritesWaiting
            = (chat && !chat->reset) || std::holds_alternative<ServerToApp::Session>(message.value);
        if (!keepsWritesWaiting)
            finishDeferredChatWrites();
        // A page of earlier rows and a summary are handed over instead of
        // copied (as apply() does with each).
        if (auto *page = std::get_if<ServerToApp::ChatPage>(&message.value)) {
            applyChatPage(std::move(page->page));
        } else if (auto *summary = std::get_if<ServerToApp::Session>(&message.value)) {
            upsert(std::move(summary->session));
            openListedStarts();
        } else {
            apply(message);
            // The two branches above bypass apply(), so they share the settling step below; a
            // message that went through apply() skips it.
            continue;
        }
        settleBackgroundPresses();
    }
}

// Runs in the middle of a drain as well as at its end. States get their summaries first, because
// both the permission check and the closing of a chat write work on the state.
void AppStore::finishDeferredChatWrites()
{
    // The states take their sessions' newest summaries first, as each would
    // have on its own, and the permissions are squared with them once.
    const SessionListRows::HeldStates held = SessionListRows::takeHeldStates(*this);
    for (const QString &id : held.infos) {
        SessionState *st = m_states.value(id);
        const auto info = m_sessionByID.constFind(id);
        if (st && info != m_sessionByID.cend() && st->info() != *info)
            st->setInfo(*info);
    }
    if (held.permissions) {
        // reconcilePermissions() merely puts itself on hold while the depth is above 0. The depth
        // is set to 0 for this one call, so that it really runs, and is then put back for the rest
        // of the drain.
        const auto depth = std::exchange(m_drainDepth, 0);
        reconcilePermissions();
        m_drainDepth = depth;
    }
    // The set is emptied before the loop, so a write deferred while these finish is recorded for
    // the next round instead of changing the set being walked.
    const QSet<QString> ids = std::exchange(m_deferredChatWrites, {});
    for (const QString &id : ids) {
        // A session forgotten since its write was deferred has no state any more and is skipped.
        if (SessionState *st = m_states.value(id))
            st->finishChatWrite();
    }
}

bool AppStore::send(const AppToServer &message)
{
    return m_source.send(message);
}

// ---------------------------------------------------------------- lookups

SessionState &AppStore::state(const QString &id)
{
    if (SessionState *existing = m_states.value(id))
        return *existing;
    // The store is the parent and owns the state; the reference stays good until forget() drops
    // the session. Since a lookup here creates, code that only wants to look should use
    // existingState().
    auto *created = new SessionState(m_config.preferences, this);
    created->commandRuns().setClock(m_clock);
    created->commandRuns().setAPI(m_config.api);
    connect(&created->commandRuns(), &CommandRunTracker::stopFailed, this,
        [this, id](const QString &message) { showSessionError(message, id); });
    const auto it = m_sessionByID.constFind(id);
    if (it != m_sessionByID.cend())
        created->setInfo(*it);
    m_states.insert(id, created);
    return *created;
}

const SessionInfo *AppStore::findSession(const QString &id) const
{
    const auto it = m_sessionByID.constFind(id);
    return it == m_sessionByID.cend() ? nullptr : &*it;
}

std::optional<SessionInfo> AppStore::session(const std::optional<QString> &id) const
{
    const SessionInfo *info = id ? findSession(*id) : nullptr;
    if (!info)
        return std::nullopt;
    return *info;
}

bool AppStore::isActingFor(const ShellState &window) const
{
    return window.selectedServerID() == m_config.entryID;
}

SessionState *AppStore::selectedState()
{
    // Goes through state(), so asking for the selected session can create its state.
    ShellState *window = m_windows.current();
    if (!window || !window->selectedID() || !isActingFor(*window))
        return nullptr;
    return &state(*window->selectedID());
}

std::optional<SessionInfo> AppStore::selectedSession()
{
    SessionState *st = selectedState();
    return st ? st->info() : std::nullopt;
}

// The listed summary comes first, with an empty reference counted as missing; otherwise the one
// remembered in the sync record is used, which may be nothing.
std::optional<QString> AppStore::sessionRef(const QString &id) const
{
    const auto it = m_sessionByID.constFind(id);
    if (it != m_sessionByID.cend() && it->sessionRef && !it->sessionRef->isEmpty())
        return it->sessionRef;
    return sessionSync(id).knownSessionRef;
}

std::optional<QString> AppStore::sessionError(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    SessionState *st = m_states.value(*id);
    return st ? st->errorMessage() : std::nullopt;
}

QList<SessionInfo> AppStore::sortedNewestFirst(QList<SessionInfo> sessions)
{
    return SnapshotWriter::sortedNewestFirst(std::move(sessions));
}

// ---------------------------------------------------------------- recent selection

void AppStore::loadRecentSelection()
{
    // The preference is one map shared by the servers, from entry id to a list of session ids. A
    // value of another type at any level is ignored, so damaged preferences give a shorter or
    // empty selection and no error.
    const QVariant stored = m_defaults.value(kRecentSelectionKey);
    QStringList ids;
    if (stored.typeId() == QMetaType::QVariantMap) {
        const QVariant entry = stored.toMap().value(m_config.entryID);
        if (entry.typeId() == QMetaType::QVariantList || entry.typeId() == QMetaType::QStringList) {
            for (const QVariant &value : entry.toList()) {
                if (Preferences::isString(value))
                    ids.append(value.toString());
            }
        }
    }
    // Keeps the front of the list: of 130 stored ids, the first 100 stay.
    if (ids.size() > kRecentSelectionLimit)
        ids.resize(kRecentSelectionLimit);
    m_recentSelection = ids;
}

void AppStore::saveRecentSelection()
{
    const QVariant stored = m_defaults.value(kRecentSelectionKey);
    // The whole map is read and written back with one entry replaced, so the selections of other
    // servers survive.
    QVariantMap all = stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap {};
    all.insert(m_config.entryID, QVariant(m_recentSelection));
    m_defaults.setValue(kRecentSelectionKey, all);
}

void AppStore::setRecentSelection(QStringList ids)
{
    assign(m_recentSelection, std::move(ids), Field::recentSelection);
}

// ---------------------------------------------------------------- session index

void AppStore::setSessions(QList<SessionInfo> list)
{
    if (!(m_sessions == list)) {
        m_sessions = std::move(list);
        SessionListRows::changed(*this, Field::sessions, m_drainDepth > 0);
    }
    // The index must be fresh before the steps below, as the pruning of the recent selection looks
    // ids up in it.
    rebuildSessionIndex();
    for (const SessionInfo &info : std::as_const(m_sessions))
        syncSessionInfo(info);
    QStringList kept = m_recentSelection;
    kept.removeIf([this](const QString &id) { return !m_sessionByID.contains(id); });
    // Ids are only ever removed here, so comparing sizes is enough to see a change. With a, b, c
    // selected and b no longer listed, a and c remain and are saved.
    if (kept.size() != m_recentSelection.size()) {
        setRecentSelection(kept);
        saveRecentSelection();
    }
    reconcilePermissions();
}

void AppStore::rebuildSessionIndex()
{
    m_sessionByID.clear();
    m_sessionByID.reserve(m_sessions.size());
    QStringList ids;
    ids.reserve(m_sessions.size());
    for (const SessionInfo &info : std::as_const(m_sessions)) {
        m_sessionByID.insert(info.id, info); // a repeated id: the later one wins
        ids.append(info.id);
    }
    // Observers of the ids hear of sessions added, removed or reordered, but not of a summary
    // whose contents alone changed.
    if (!(m_sessionIDs == ids)) {
        m_sessionIDs = std::move(ids);
        SessionListRows::changed(*this, Field::sessionIDs, m_drainDepth > 0);
    }
}

// A summary can name a pending permission before the request itself arrives; a placeholder card
// stands in for it. If the placeholder is for p1 and the summary now names p2, p1's card is
// removed and one for p2 added. Cards not marked as placeholders are never removed here.
void AppStore::reconcilePermissions()
{
    if (!m_connection.isOnline())
        return;
    // Read from the states, which take their summaries as a drain's writes finish.
    if (m_drainDepth > 0) {
        SessionListRows::holdPermissions(*this);
        return;
    }
    // A copy, so the loop stays valid if subscribing again further down alters the list.
    const QStringList subscribed = m_subscribedIDs;
    for (const QString &id : subscribed) {
        SessionState *st = m_states.value(id);
        if (!st || !st->info())
            continue;
        const std::optional<PendingPermissionInfo> pending = st->info()->permission;
        QSet<QString> stale = st->placeholderPermissionIDs();
        if (pending)
            stale.remove(pending->requestId);
        if (!stale.isEmpty()) {
            QList<PermissionRequest> cards = st->permissions();
            cards.removeIf([&stale](const PermissionRequest &r) { return stale.contains(r.requestId); });
            st->setPermissions(cards);
            QSet<QString> placeholders = st->placeholderPermissionIDs();
            placeholders.subtract(stale);
            st->setPlaceholderPermissionIDs(placeholders);
        }
        if (!pending)
            continue;
        const bool shown = std::any_of(st->permissions().cbegin(), st->permissions().cend(),
            [&pending](const PermissionRequest &r) { return r.requestId == pending->requestId; });
        if (shown)
            continue;
        PermissionRequest card;
        card.id = id;
        card.requestId = pending->requestId;
        card.toolName = pending->toolName;
        card.title = pending->title;
        // Falls back to the present time when the summary does not say since when the session
        // waits.
        card.at = st->info()->waitingSince.value_or(m_clock.nowMs());
        QList<PermissionRequest> cards = st->permissions();
        cards.append(card);
        st->setPermissions(cards);
        QSet<QString> placeholders = st->placeholderPermissionIDs();
        placeholders.insert(pending->requestId);
        st->setPlaceholderPermissionIDs(placeholders);
        // A session subscribed on this connection gets its requests as they come;
        // asking again would only bring its whole tail once more.
        if (!m_permissionSubscribes.contains(pending->requestId) && !m_subscribedOnConnection.contains(id))
            sendSubscribe(id, reconnectTailRows(id));
    }
}

// Drops what the store holds for these sessions, but leaves m_sessions alone. Callers have to take
// the ids out of the list first, or the rebuild at the end indexes them again.
void AppStore::forget(const QStringList &ids, Forget why)
{
    if (why == Forget::missing) {
        // What was typed and not saved yet reaches the draft file first.
        for (const QString &id : ids) {
            SessionState *st = m_states.value(id);
            if (!st)
                continue;
            SessionSync &sync = syncRecord(id);
            // The draft is written right here, so the delayed sync must not fire for a session
            // that is about to lose its state.
            timersOf(id).draftTask.cancel();
            QList<ChatFile> uploaded;
            // Files without an uploaded counterpart are left out, as the saved copy holds uploaded
            // files only.
            for (const DraftFile &file : st->draftFiles()) {
                if (file.file)
                    uploaded.append(*file.file);
            }
            saveDraftCopy(id, st->draftText(), st->draftImages(), uploaded, draftDiffersFromAcked(*st, sync));
        }
    }
    QStringList kept = m_recentSelection;
    kept.removeIf([&ids](const QString &id) { return ids.contains(id); });
    if (kept.size() != m_recentSelection.size()) {
        setRecentSelection(kept);
        saveRecentSelection();
    }
    for (const QString &id : ids) {
        // The state leaves the map at once, but is deleted from the event loop, since one of its
        // own signals may be what led here.
        if (SessionState *st = m_states.take(id))
            st->deleteLater();
        m_subscribedIDs.removeAll(id);
        m_subscribedOnConnection.remove(id);
        m_syncs.remove(id);
        m_sessionTimers.erase(id);
        m_writer->forget(id);
        m_writer->removeSession(id, why == Forget::deleted);
        if (why == Forget::missing)
            m_withheldDrafts.insert(id);
        else
            m_withheldDrafts.remove(id);
        for (ShellState *window : m_windows.windows()) {
            // The server is compared too, so a window showing another server's session of the same
            // id keeps its selection.
            if (window->selectedServerID() == m_config.entryID && window->selectedID() == id)
                window->select(std::nullopt, std::nullopt);
        }
    }
    rebuildSessionIndex();
}

// ---------------------------------------------------------------- session errors

void AppStore::showSessionError(const QString &message, const QString &id)
{
    if (!m_sessionByID.contains(id)) {
        // The server may name a session before its list does: the session's
        // local state, draft and snapshot stay; the error shows store-wide.
        qCWarning(lcStore).noquote() << "error for unlisted session" << id << ":" << message;
        showError(message);
        return;
    }
    state(id).setErrorMessage(message);
    (void)syncRecord(id);
    // An earlier error's timer would otherwise clear this message too soon. With a display time of
    // 5000 ms and errors at 0 and 3000, the second one stays until 8000, not 5000. Without a
    // configured time it stays until dismissed.
    timersOf(id).errorClearTask.cancel();
    if (m_config.errorDisplayDurationMs) {
        QPointer<AppStore> self(this);
        timersOf(id).errorClearTask = m_clock.schedule(*m_config.errorDisplayDurationMs, [self, id] {
            if (self)
                self->dismissSessionError(id);
        });
    }
}

void AppStore::dismissSessionError(const QString &id)
{
    timersOf(id).errorClearTask.cancel();
    if (SessionState *st = m_states.value(id); st && st->errorMessage())
        st->setErrorMessage(std::nullopt);
}

// ---------------------------------------------------------------- store error and notices

void AppStore::showError(const QString &message, std::function<void()> retry)
{
    assign(m_lastError, std::optional<QString>(message), Field::lastError);
    // The retry always belongs to the newest error; one shown without a retry drops the previous
    // one. std::function has no equality to test, so assign() cannot serve and the change is
    // announced every time.
    m_errorRetry = std::move(retry);
    Q_EMIT changed(Field::errorRetry);
    m_errorClearTask.cancel();
    if (m_config.errorDisplayDurationMs) {
        QPointer<AppStore> self(this);
        m_errorClearTask = m_clock.schedule(*m_config.errorDisplayDurationMs, [self] {
            if (self)
                self->clearError();
        });
    }
}

void AppStore::clearError()
{
    // Cancelled here as well because the error can be cleared by hand before its timer fires.
    m_errorClearTask.cancel();
    assign(m_lastError, std::optional<QString>(), Field::lastError);
    if (m_errorRetry) {
        m_errorRetry = {};
        Q_EMIT changed(Field::errorRetry);
    }
}

// This and the three calls below only forward; NoticeCenter holds the notices, and its signals,
// connected in the constructor, bring changes back to the store.
void AppStore::showNotice(
    const QString &message, std::optional<NoticeAction> action, NoticeLevel level, std::optional<NoticeKind> kind)
{
    m_notices.showNotice(message, std::move(action), level, kind);
}

void AppStore::dismissNotice()
{
    m_notices.dismiss();
}

void AppStore::closeNotice()
{
    m_notices.closeNotice();
}

bool AppStore::undoNotice()
{
    return m_notices.undoNotice();
}

} // namespace halvery
