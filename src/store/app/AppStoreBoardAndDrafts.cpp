// Board, panel, push-test and draft handlers in their first form: the live
// data lands in the session's state and counts as live. The board-delete,
// draft-conflict and passage features build on these.

#include "store/app/AppStore.h"

#include "net/socket/MessageSource.h"
#include "store/app/StoreHelpers.h"
#include "store/board/BoardHider.h"
#include "store/board/BoardMediaCache.h"
#include "store/board/BoardSwipeHold.h"
#include "store/cache/SnapshotWriter.h"
#include "store/images/ChatImageCache.h"

#include <QtCore/QTextBoundaryFinder>

#include <QtCore/QUuid>

namespace halvery {

// Turns server messages into changes to a session's SessionState, which holds what is shown, and
// its SessionSync, which holds what is known of the server's side. The server's board is kept
// apart from the shown one, which is derived again from it and the pending deletes. An incoming
// draft is weighed against the last acknowledged one, then shown, parked beside an edit in
// progress, or set aside for the local text. Prompts taken back from the queue are held until
// their bubbles leave the chat. Once online, cached unsent drafts are read through m_writer, put
// into the session by applyCachedDraft and then sent, in that order.
void AppStore::applyBoard(const BoardView &board)
{
    SessionState &st = state(board.id);
    st.setServerBoard(board);
    // Must follow setServerBoard: the shown board is built from the stored server board, so the
    // other order would show the previous one.
    reconcilePendingBoardDeletes(st, board);
    st.setCachedAt(std::nullopt);
    st.setIsLoaded(true);
    st.setIsBoardLoaded(true);
    noteFirstBoardTimestamp(board.id, board.updatedAt);
    noteSessionRef(board);
    syncRecord(board.id).isLiveData = true;
    applyPassageRequest(board.id);
    scheduleContentSave(board.id);
    // A file the agent rewrote under the same path shows its new bytes.
    QStringList mediaPaths;
    for (const BoardMediaLine &media : board.mediaLines())
        mediaPaths.append(media.path);
    if (BoardMediaCache *media = BoardMediaCache::of(*this))
        media->refresh(mediaPaths);
}

void AppStore::applyBoardNone(const QString &id)
{
    // Only the shown board goes: the server board and the pending deletes
    // stay for the next board that arrives.
    SessionState &st = state(id);
    st.setBoard(std::nullopt);
    st.setCachedAt(std::nullopt);
    st.setIsBoardLoaded(true);
    syncRecord(id).isLiveData = true;
    scheduleContentSave(id);
}

// Carries the pending deletes over to a new board. Those whose target still exists are pointed at
// its place there, the others are dropped, and the shown board is then rebuilt without the
// remaining targets.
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
    // Read before the move below, which leaves the list unfit to be asked.
    const bool none = remaining.isEmpty();
    state.setPendingBoardDeletes(std::move(remaining));
    // The timeouts are cancelled only when no delete is left; while even one is pending they keep
    // running.
    if (none)
        cancelBoardDeleteTimeouts(board.id);
    showHidingPendingDeletes(state);
}

void AppStore::noteSessionRef(const BoardView &board)
{
    // An empty reference counts as none, so a board that sends "" and one that sends nothing leave
    // the same record.
    std::optional<QString> ref = board.sessionRef;
    if (ref && ref->isEmpty())
        ref.reset();
    SessionSync &sync = syncRecord(board.id);
    if (sync.knownSessionRef != ref)
        sync.knownSessionRef = std::move(ref);
}

// Builds the shown board from the server board, not from the one on show, so a target that is no
// longer pending comes back by itself. Without a server board the shown one stays as it is.
void AppStore::showHidingPendingDeletes(SessionState &state)
{
    if (!state.serverBoard())
        return;
    state.setBoard(BoardHider::hidingPendingDeletes(*state.serverBoard(), state.pendingBoardDeletes()));
}

// Gives up the pending deletes and brings their targets back. The list is emptied before the board
// is rebuilt, since the rebuild hides whatever is still in it. An unknown session is left alone
// and gets no state.
void AppStore::restoreBoardDeletes(const QString &id)
{
    SessionState *st = m_states.value(id);
    if (!st || st->pendingBoardDeletes().isEmpty())
        return;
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
    // The panel state is copied, changed and set back in one call, so the list, the loading flag
    // and the failure change together.
    MCPServersState mcp = st.mcp();
    mcp.servers = servers;
    mcp.isLoading = false;
    mcp.failure.reset();
    // A plain listing carries no reconnect result and leaves the servers still reconnecting marked
    // as such; only the named one ends its wait.
    if (reconnect) {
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

// True means the waiting panel took the message as its failure. On false nothing was changed, so
// the caller can tell that the message belongs elsewhere.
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
    // One failure ends the wait for the listing and for the reconnecting servers alike; a name
    // left here would keep the panel waiting.
    mcp.reconnecting.clear();
    st->setMcp(mcp);
    return true;
}

// Works as failWaitingMCPServers does, but loading is the only wait this panel knows.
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

bool AppStore::failPendingSend(const QString &id, const QString &message)
{
    return failUnconfirmedSend(id, message);
}

namespace {

QStringList imageIDsOf(const QList<ChatImage> &images)
{
    QStringList out;
    for (const ChatImage &image : images)
        out.append(image.id);
    return out;
}

QStringList fileIDsOf(const QList<ChatFile> &files)
{
    QStringList out;
    for (const ChatFile &file : files)
        out.append(file.id);
    return out;
}

// Counts what a reader sees as characters, not UTF-16 units: "a" followed by an emoji stored as a
// surrogate pair has boundaries at 1 and 3, so the count is 2 while size() is 3. Empty text gives
// 0.
qint64 draftCharacterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qint64 count = 0;
    // The finder starts at 0 and returns -1 past the end, which stops the loop.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// Tells whether a cached draft may hold text typed offline. If the written draft is not known, it
// is taken to be so.
bool offlineDraftPending(const SessionSync &sync)
{
    return sync.hasCachedDraft && (!sync.writtenDraft || sync.writtenDraft->typedOffline);
}

} // namespace

// Takes a draft from the server. An echo of this client's own draft only updates the acknowledged
// values and may free the cached copy. Another draft is applied, parked or passed over, depending
// on what the composer holds and whether it is being edited.
void AppStore::applyDraft(const QString &id, const QString &text, double updatedAt,
    const std::optional<QString> &senderID, const QList<ChatImage> &images, const QList<ChatFile> &files)
{
    // A copy, since the acknowledged text is overwritten below while the comparisons still need
    // the earlier one.
    const SessionSync before = m_syncs.value(id);
    syncRecord(id).serverDraftUpdatedAt = updatedAt;
    if (senderID && *senderID == m_clientId) {
        // The echo of this store's own draft.
        SessionSync &sync = syncRecord(id);
        sync.syncedDraft = text;
        sync.syncedPhotoIDs = imageIDsOf(images);
        sync.syncedFileIDs = fileIDsOf(files);
        SessionState *st = m_states.value(id);
        const QString shown = st ? st->draftText() : QString();
        if (shown != text)
            return; // typed on since: the next send carries the newer text
        QStringList shownImages;
        QList<ChatFile> shownFiles;
        if (st) {
            for (const DraftImage &image : st->draftImages())
                shownImages.append(image.id);
            for (const DraftFile &file : st->draftFiles()) {
                if (file.file)
                    shownFiles.append(*file.file);
            }
        }
        // The cached copy goes only when text, images and files all match the echo, order
        // included; otherwise it still holds something the server has not confirmed.
        if (shownImages == imageIDsOf(images) && shownFiles == files)
            discardCachedDraft(id);
        return;
    }
    SessionState &st = state(id);
    const bool localDirty = draftDiffersFromAcked(st, before);
    // A draft without a sender beats one typed offline, but only if it has text: an empty server
    // draft must not wipe what was typed offline.
    const bool serverWins = !senderID && offlineDraftPending(before) && !text.isEmpty();
    SessionSync &sync = syncRecord(id);
    sync.syncedDraft = text;
    sync.syncedPhotoIDs = imageIDsOf(images);
    sync.syncedFileIDs = fileIDsOf(files);
    if (serverWins) {
        // Stops the waiting draft task, which belongs to the text that just lost. The received
        // draft is then applied below even while the composer is being edited.
        timersOf(id).draftTask.cancel();
        st.setReceivedDraftWhileEditing(std::nullopt);
    } else if (st.isComposerEditing()) {
        // Text under edit is not replaced: the new text is parked together with the acknowledged
        // text it follows. Images and files are applied at once, and the cached draft is kept.
        st.parkReceivedDraft(text, before.syncedDraft.value_or(QString()));
        applyDraftImages(id, images, updatedAt);
        applyDraftFiles(id, files);
        return;
    } else if (localDirty) {
        // The local text differs from what was acknowledged, so it stays and is handled as a fresh
        // edit; the received text is recorded as acknowledged but not shown.
        draftEdited(id);
        return;
    } else {
        timersOf(id).draftTask.cancel();
    }
    st.applyReceivedDraft(text);
    applyDraftImages(id, images, updatedAt);
    applyDraftFiles(id, files);
    discardCachedDraft(id);
}

// Adds text to the end of the draft without losing local edits. The same addition goes to the
// acknowledged, shown and parked texts, so the differences between them remain.
void AppStore::applyDraftAppend(const QString &id, const QString &text, double updatedAt)
{
    const SessionSync before = m_syncs.value(id);
    SessionState &st = state(id);
    // Measured before the texts change, as the result decides below whether the joined draft must
    // still go out.
    const bool localDirty = draftDiffersFromAcked(st, before);
    // A blank line separates the parts: "a" with "b" added gives "a\n\nb", while an empty base
    // gives just "b".
    const auto joined
        = [&text](const QString &base) { return base.isEmpty() ? text : base + QStringLiteral("\n\n") + text; };
    SessionSync &sync = syncRecord(id);
    sync.serverDraftUpdatedAt = updatedAt;
    // With "a" acknowledged and "ax" shown, adding "b" gives "a\n\nb" and "ax\n\nb": the typed "x"
    // still counts as unsent.
    sync.syncedDraft = joined(sync.syncedDraft.value_or(QString()));
    st.applyReceivedDraft(joined(st.draftText()));
    if (const std::optional<QString> parked = st.receivedDraftWhileEditing())
        st.parkReceivedDraft(joined(*parked), joined(st.parkedOver().value_or(QString())));
    if (localDirty) {
        draftEdited(id);
    } else {
        (void)syncRecord(id);
        timersOf(id).draftTask.cancel();
        discardCachedDraft(id);
    }
}

namespace {

// Whether a prompt asked back still stands queued in the chat.
bool takeBackWaits(const SessionSync::TakeBack &take, const SessionState &state)
{
    const QList<ChatItem> &chat = state.chat();
    return std::any_of(chat.cbegin(), chat.cend(), [&take](const ChatItem &item) {
        return item.queued.value_or(false) && !item.removed.value_or(false) && take.promptIDs.contains(item.id);
    });
}

} // namespace

// Records which own prompts are queued at the moment they are asked back. Repeated calls add to
// the same set. If none is queued the set stays empty, and the next restored prompt goes straight
// to the composer.
void AppStore::noteQueuedTakeBack(const QString &id)
{
    SessionState *st = m_states.value(id);
    if (!st)
        return;
    SessionSync &sync = syncRecord(id);
    if (!sync.takeBack)
        sync.takeBack = SessionSync::TakeBack {};
    for (const ChatItem &item : st->chat()) {
        if (item.kind == ChatItemKind::person && item.queued.value_or(false) && !item.removed.value_or(false))
            sync.takeBack->promptIDs.insert(item.id);
    }
}

void AppStore::applyPromptRestored(
    const QString &id, const QString &text, const QList<ChatImage> &images, const QList<ChatFile> &files)
{
    // Prompts asked back from the queue come into the composer only when
    // their bubbles go: the server may send them back before the chat
    // update that removes the bubbles.
    if (const auto sync = m_syncs.find(id); sync != m_syncs.end() && sync->takeBack) {
        const SessionState *st = m_states.value(id);
        if (st && takeBackWaits(*sync->takeBack, *st)) {
            sync->takeBack->returned.append(SessionSync::TakeBack::Returned { text, images, files });
            // The first held prompt starts the timer and later ones do not extend it, so a missing
            // chat update delays the whole group by at most one hold time.
            if (!timersOf(id).takeBackTask.isActive()) {
                QPointer<AppStore> self(this);
                timersOf(id).takeBackTask = m_clock.schedule(kTakeBackHoldMs, [self, id] {
                    if (self)
                        self->releaseTakenBack(id, true);
                });
            }
            return;
        }
        // No recorded bubble is left in the chat, so the wait is over and this prompt needs no
        // holding.
        sync->takeBack.reset();
        timersOf(id).takeBackTask.cancel();
    }
    putRestoredPrompt(id, text, images, files);
}

// Hands the held prompts to the composer. Chat updates call it with timedOut false, which waits
// while a recorded bubble still stands; the timer passes true and skips that check.
void AppStore::releaseTakenBack(const QString &id, bool timedOut)
{
    const auto sync = m_syncs.find(id);
    if (sync == m_syncs.end() || !sync->takeBack)
        return;
    const SessionState *st = m_states.value(id);
    if (!timedOut && st && takeBackWaits(*sync->takeBack, *st))
        return;
    // The list is moved out before the record is reset, which would destroy it. With the record
    // gone first, the edits below cannot release the same prompts twice.
    const QList<SessionSync::TakeBack::Returned> returned = std::move(sync->takeBack->returned);
    sync->takeBack.reset();
    timersOf(id).takeBackTask.cancel();
    // Since putRestoredPrompt places text above the draft, a prompt later in the list ends up
    // higher: A then B over "c" gives B, A, "c".
    for (const SessionSync::TakeBack::Returned &prompt : returned)
        putRestoredPrompt(id, prompt.text, prompt.images, prompt.files);
}

// Merges a restored prompt into the draft instead of replacing it: text goes above what is there,
// files not yet attached are added, and images follow through restoreImages.
void AppStore::putRestoredPrompt(
    const QString &id, const QString &text, const QList<ChatImage> &images, const QList<ChatFile> &files)
{
    SessionState &st = state(id);
    const QString current = st.draftText();
    QString merged = current;
    // A draft of only white space is replaced; "also b" under a restored "do a" becomes "do
    // a\n\nalso b". A prompt without text leaves the draft's text alone.
    if (!text.isEmpty())
        merged = current.trimmed().isEmpty() ? text : text + QStringLiteral("\n\n") + current;
    st.setDraftText(merged);
    // The caret goes to the end of the merged text, counted in graphemes rather than in QString
    // positions.
    st.setDraftCaret(draftCharacterCount(merged));
    st.incrementDraftCaretRequest();
    st.setReceivedDraftWhileEditing(std::nullopt);
    QList<DraftFile> draftFiles = st.draftFiles();
    bool added = false;
    for (const ChatFile &file : files) {
        // Files are matched by the id of their ChatFile, so a prompt restored twice does not
        // attach one twice. An entry that has no ChatFile yet never matches.
        const bool present = std::any_of(draftFiles.cbegin(), draftFiles.cend(),
            [&file](const DraftFile &d) { return d.file && d.file->id == file.id; });
        if (present)
            continue;
        draftFiles.append(DraftFile { QUuid::createUuid().toString(QUuid::WithoutBraces), file.name, file.size, file });
        added = true;
    }
    if (added)
        st.setDraftFiles(std::move(draftFiles));
    draftEdited(id);
    if (!images.isEmpty())
        restoreImages(id, images);
}

void AppStore::flushOfflineDrafts(const QSet<QString> &listedIDs)
{
    if (!m_needsDraftFlush || !m_connection.isOnline())
        return;
    // Cleared before the read starts, so a second call while it runs does not flush again. The
    // withheld set starts anew because this pass reads the whole cache.
    m_needsDraftFlush = false;
    m_withheldDrafts.clear();
    // Remembered to recognise, when the read returns, whether the connection it was meant for
    // still stands.
    const qint64 connection = m_offlineLoadGeneration;
    QPointer<AppStore> self(this);
    loadCachedDrafts({}, [self, connection, listedIDs](const QList<LoadedDraft> &drafts) {
        // A result for a connection that has ended: the next one flushes.
        if (!self || self->m_offlineLoadGeneration != connection || !self->m_connection.isOnline())
            return;
        for (const LoadedDraft &loaded : drafts) {
            const QString &id = loaded.id;
            if (listedIDs.contains(id) || self->m_sessionByID.contains(id)) {
                // Applied before it is sent: this records the draft as cached and written, which
                // applyDraft needs to judge the server's answer.
                self->applyCachedDraft(loaded);
                self->sendCachedDraft(id, loaded.draft);
            } else {
                // A list may lack a session for a while (a server that has
                // just started): its draft stays until it is listed again.
                self->m_withheldDrafts.insert(id);
            }
        }
    });
}

// Sends the drafts flushOfflineDrafts held back, once their sessions are listed. An id leaves the
// withheld set as it is picked up, so later lists do not send it again.
void AppStore::flushWithheldDrafts(const QSet<QString> &listedIDs)
{
    if (m_withheldDrafts.isEmpty() || !m_connection.isOnline())
        return;
    QStringList back;
    for (const QString &id : listedIDs) {
        if (m_withheldDrafts.remove(id))
            back.append(id);
    }
    // This return is needed: loadCachedDrafts takes an empty id list to mean every unsent draft.
    if (back.isEmpty())
        return;
    const qint64 connection = m_offlineLoadGeneration;
    QPointer<AppStore> self(this);
    loadCachedDrafts(back, [self, connection](const QList<LoadedDraft> &drafts) {
        if (!self || self->m_offlineLoadGeneration != connection || !self->m_connection.isOnline())
            return;
        for (const LoadedDraft &loaded : drafts) {
            self->applyCachedDraft(loaded);
            self->sendCachedDraft(loaded.id, loaded.draft);
        }
    });
}

void AppStore::sendCachedDraft(const QString &id, const CachedDraft &draft)
{
    // The copy of a prompt sent in this run is no draft the user typed.
    if (m_syncs.value(id).sendCopy)
        return;
    QList<PromptImage> images;
    for (const CachedDraftImage &image : draft.images)
        images.append(PromptImage { image.mediaType, image.data });
    std::optional<QList<ChatFile>> files;
    // A draft without files sends no file list at all rather than an empty one.
    if (!draft.files.isEmpty())
        files = draft.files;
    // Only a draft typed offline names the server draft it was based on; others go without a base.
    const std::optional<double> base = draft.typedOffline ? draft.baseUpdatedAt : std::nullopt;
    send(AppToServer { AppToServer::DraftSet { id, draft.text, m_clientId, images, files, base } });
}

// Reads the unsent drafts of the given sessions, or of all sessions if ids is empty, and passes
// them to then. The reading step uses only the cache and its own copy of the ids; the store's
// records are consulted in the second step.
void AppStore::loadCachedDrafts(const QStringList &ids, std::function<void(const QList<LoadedDraft> &)> then)
{
    using Drafts = QList<LoadedDraft>;
    // Taken before the read is handed over. With 7 here, a session whose draftSerial has reached 8
    // by the time the result arrives is dropped, while one still at 7 is kept.
    const quint64 asOf = m_draftSerial;
    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    m_writer->read<Drafts>(
        [wanted](const SnapshotCache &cache) {
            Drafts drafts;
            // One listing of the folder, not one probe per session.
            for (auto &[id, draft] : cache.loadDrafts()) {
                if (!draft.unsent || (!wanted.isEmpty() && !wanted.contains(id)))
                    continue;
                LoadedDraft loaded { id, std::move(draft), {}, {} };
                for (const CachedDraftImage &image : loaded.draft.images) {
                    loaded.images.append(DraftImage { DraftImage::imageID(image.data), image.mediaType, image.data,
                        image.pixelWidth, image.pixelHeight });
                    // Strict decoding makes one bad character fail the whole image, where Qt's
                    // default would skip it and give damaged bytes. A failure still adds an empty
                    // entry, so imageBytes and images keep the same indexes.
                    const QByteArray::FromBase64Result bytes = QByteArray::fromBase64Encoding(
                        image.data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                    loaded.imageBytes.append(bytes ? *bytes : QByteArray());
                }
                drafts.append(std::move(loaded));
            }
            return drafts;
        },
        [this, asOf, then = std::move(then)](Drafts drafts) {
            // A draft whose file changed after the read was handed in is
            // already in step with its session.
            drafts.removeIf(
                [this, asOf](const LoadedDraft &loaded) { return m_syncs.value(loaded.id).draftSerial > asOf; });
            then(drafts);
        });
}

// Puts a cached draft into its session. The sync record is updated even if the composer already
// holds something, but the content is filled in only when text, images and files are all empty.
void AppStore::applyCachedDraft(const LoadedDraft &loaded)
{
    const QString &id = loaded.id;
    const CachedDraft &draft = loaded.draft;
    if (!draft.unsent)
        return;
    SessionSync &sync = syncRecord(id);
    // The copy of a prompt sent in this run is no draft the user typed.
    if (sync.sendCopy)
        return;
    SessionState &st = state(id);
    sync.hasCachedDraft = true;
    sync.writtenDraft = draft;
    // The cached time only fills a gap: a time already received from the server is not replaced by
    // the older base.
    if (!sync.serverDraftUpdatedAt)
        sync.serverDraftUpdatedAt = draft.baseUpdatedAt;
    if (!st.draftText().isEmpty() || !st.draftImages().isEmpty() || !st.draftFiles().isEmpty())
        return;
    st.setDraftText(draft.text);
    for (qsizetype i = 0; i < loaded.images.size(); ++i) {
        // Text that is no Base64 seeds nothing, as the cache would have it.
        if (!loaded.imageBytes.at(i).isEmpty())
            imageCache().seed(loaded.images.at(i), loaded.imageBytes.at(i));
    }
    st.setDraftImages(loaded.images);
    QList<DraftFile> files;
    // The entries get new local ids but keep their ChatFile, by which applyDraft and
    // putRestoredPrompt compare files.
    for (const ChatFile &file : draft.files)
        files.append(DraftFile { QUuid::createUuid().toString(QUuid::WithoutBraces), file.name, file.size, file });
    st.setDraftFiles(std::move(files));
}

} // namespace halvery
