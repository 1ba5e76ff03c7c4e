// The road of one prompt or command: the cache-confirmation hold, the send,
// the unconfirmed-send and preview records with their timeouts, and the
// restore that puts a send which did not go through back into the composer.
//
// A prompt is never lost on this road: until the server's echo confirms it,
// the draft file keeps a copy of it, and a send that cannot go out, is
// refused, or gets no echo within the timeout comes back into the composer
// with a "Not sent: " line.

#include "store/app/AppStore.h"

#include "store/app/CacheWarning.h"
#include "store/app/StoreHelpers.h"
#include "store/app/StoreLog.h"
#include "store/composer/LocalCommand.h"
#include "store/images/ChatImageCache.h"

#include <QtCore/QUuid>

namespace halvery {

namespace {

QList<PromptImage> promptImages(const QList<DraftImage> &images)
{
    QList<PromptImage> out;
    out.reserve(images.size());
    for (const DraftImage &image : images)
        out.append(PromptImage { image.mediaType, image.data });
    return out;
}

bool isLocalCommand(const QString &text)
{
    const std::optional<QString> name = LocalCommand::commandName(text);
    return name && LocalCommand::names().contains(*name);
}

bool isHeldExtraKey(const QString &key)
{
    return key == QLatin1String("cleanup") || key == QLatin1String("cleanup-again") || key == QLatin1String("btw-input")
        || key == QLatin1String("super-btw-input");
}

bool isBtwKey(const QString &key)
{
    return key == QLatin1String("btw-input") || key == QLatin1String("super-btw-input");
}

// What the composer held before a send that leaves it alone.
struct KeptDraft
{
    QList<Pick> picks;
    QString text;
    QList<DraftImage> images;
    QList<DraftFile> files;
    std::optional<qint64> historyIndex;
    QString historyDraft;

    static KeptDraft of(const SessionState &st)
    {
        return { st.draftPicks(), st.draftText(), st.draftImages(), st.draftFiles(), st.historyIndex(),
            st.historyDraft() };
    }
    void restore(SessionState &st) const
    {
        st.setDraftPicks(picks);
        st.applyReceivedDraft(text);
        st.setDraftImages(images);
        st.setDraftFiles(files);
        st.setHistoryIndex(historyIndex);
        st.setHistoryDraft(historyDraft);
    }
};

} // namespace

void AppStore::deliver(const SendCall &call, const QString &id, bool isCacheConfirmed)
{
    if (m_isReadOnly)
        return;
    const auto listed = m_sessionByID.constFind(id);
    const bool isListed = listed != m_sessionByID.cend();
    const auto *prompt = std::get_if<SendCall::Prompt>(&call.kind);
    const auto *command = std::get_if<SendCall::Command>(&call.kind);
    if (command) {
        if (!isListed || listed->status == SessionStatus::ended)
            return;
    } else {
        if (isListed && listed->status == SessionStatus::ended)
            return;
        if (hasUploadingFiles(id))
            return;
    }
    if (!isCacheConfirmed) {
        const PendingSend held = command ? PendingSend { *command } : PendingSend { *prompt };
        if (holdForCacheConfirmation(id, held))
            return;
    }
    clearError();
    SessionState &st = state(id);
    st.setSendFailure(std::nullopt);
    recordUnconfirmedSend(call, id);

    bool sent = false;
    if (command) {
        sent = send(AppToServer { AppToServer::Prompt { id, {}, command->text, {}, {} } });
        st.incrementSentPromptCount();
        st.setNewChatDividerItemID(std::nullopt);
    } else {
        // Taken when the prompt goes out, not when it was asked for: a send
        // held for the cache confirmation keeps what the user typed meanwhile.
        const std::optional<KeptDraft> kept = prompt->keepsDraft ? std::optional(KeptDraft::of(st)) : std::nullopt;
        sent = send(AppToServer {
            AppToServer::Prompt { id, prompt->picks, prompt->text, promptImages(prompt->images), prompt->files } });
        st.setOpenedDraftImageID(std::nullopt);
        st.incrementSentPromptCount();
        st.setNewChatDividerItemID(std::nullopt);
        st.setDraftPicks({});
        st.setDraftText(QString());
        st.setDraftImages({});
        st.setDraftFiles({});
        st.setHistoryIndex(std::nullopt);
        st.setHistoryDraft(QString());
        SessionSync &sync = syncRecord(id);
        timersOf(id).draftTask.cancel();
        sync.syncedDraft = QString();
        sync.syncedPhotoIDs = QStringList();
        sync.syncedFileIDs = QStringList();
        sync.hasCachedDraft = false;
        sync.writtenDraft.reset();
        // The draft file is not deleted here: it keeps the prompt until the
        // echo confirms it.
        keepSendCopy(id, *prompt);
        if (!prompt->images.isEmpty())
            imageCache().seedSent(prompt->images);
        // A draft from another device that waited for the user to stop typing
        // is not dropped unseen: it comes into the composer now, above what
        // was typed since the send was held, unless it reads as what went out.
        const std::optional<QString> waiting = st.receivedDraftWhileEditing();
        st.setReceivedDraftWhileEditing(std::nullopt);
        if (kept)
            kept->restore(st);
        const bool lands = waiting && !waiting->trimmed().isEmpty() && waiting->trimmed() != prompt->text.trimmed()
            && *waiting != st.draftText();
        if (lands) {
            const QString typed = st.draftText();
            st.applyReceivedDraft(typed.trimmed().isEmpty() ? *waiting : *waiting + QStringLiteral("\n\n") + typed);
        }
        // The server clears its copy of the draft with the prompt: what the
        // composer holds now is synced again.
        if (kept || lands)
            draftEdited(id);
    }
    showPendingSend(call, id);
    if (!sent) {
        failUnconfirmedSend(id, kConnectionDroppedReason);
        syncRecord(id).restored.reset(); // it never left: no echo can come
    }
}

void AppStore::sendCommand(const QString &id, const QString &text, bool isCacheConfirmed)
{
    const QString trimmed = text.trimmed();
    if (trimmed == QLatin1String("/mcp")) {
        openMCPServers(id);
        return;
    }
    if (trimmed == QLatin1String("/hooks")) {
        openHooks(id);
        return;
    }
    deliver(SendCall { SendCall::Command { text } }, id, isCacheConfirmed);
}

bool AppStore::holdForCacheConfirmation(const QString &id, const PendingSend &send)
{
    if (const auto *command = std::get_if<PendingSend::Command>(&send.value)) {
        if (isLocalCommand(command->text))
            return false;
    } else if (const auto *prompt = std::get_if<PendingSend::Prompt>(&send.value)) {
        if (prompt->images.isEmpty() && prompt->picks.isEmpty() && isLocalCommand(prompt->text))
            return false;
    } else if (const auto *extra = std::get_if<PendingSend::BoardExtra>(&send.value)) {
        if (!isHeldExtraKey(extra->key))
            return false;
    }
    const auto listed = m_sessionByID.constFind(id);
    if (listed == m_sessionByID.cend())
        return false;
    if (!CacheWarning::hasExpired(*listed, m_clock.nowMs()))
        return false;
    state(id).setPendingCacheSend(send);
    return true;
}

void AppStore::confirmCacheSend(const QString &id)
{
    SessionState &st = state(id);
    const std::optional<PendingSend> held = st.pendingCacheSend();
    if (!held)
        return;
    if (const auto *prompt = std::get_if<PendingSend::Prompt>(&held->value); prompt && prompt->fromDraft) {
        // A prompt held from the composer goes out as the composer holds it
        // now: what was typed while the card asked goes with it, and nothing
        // typed is lost with the draft the send clears. While a file still
        // uploads the card stays.
        if (hasUploadingFiles(id))
            return;
        st.setPendingCacheSend(std::nullopt);
        const SendCall::Prompt shown = composerPrompt(st);
        if (shown.picks.isEmpty() && shown.text.isEmpty() && shown.images.isEmpty() && shown.files.isEmpty())
            return; // the composer was emptied meanwhile: nothing is left to send
        deliver(SendCall { shown }, id, true);
        return;
    }
    st.setPendingCacheSend(std::nullopt);
    if (const auto *prompt = std::get_if<PendingSend::Prompt>(&held->value)) {
        deliver(SendCall { *prompt }, id, true);
    } else if (const auto *command = std::get_if<PendingSend::Command>(&held->value)) {
        deliver(SendCall { *command }, id, true);
    } else if (const auto *extra = std::get_if<PendingSend::BoardExtra>(&held->value)) {
        if (m_isReadOnly)
            return;
        if (extra->text) {
            sendExtraInput(id, extra->key, *extra->text);
            if (isBtwKey(extra->key))
                st.setIsBtwInputOpen(false);
        } else {
            sendBoardPress(id, extra->key);
        }
    }
}

SendCall::Prompt AppStore::composerPrompt(const SessionState &st)
{
    SendCall::Prompt prompt;
    prompt.fromDraft = true;
    prompt.picks = st.draftPicks();
    prompt.text = st.draftText().trimmed();
    prompt.images = st.draftImages();
    for (const DraftFile &file : st.draftFiles()) {
        if (file.file)
            prompt.files.append(*file.file);
    }
    return prompt;
}

void AppStore::recordUnconfirmedSend(const SendCall &call, const QString &id)
{
    SessionState &st = state(id);
    const UnconfirmedSend recorded { call, m_clock.nowMs(), PendingSendPreview::newestPersonID(st.chat()) };
    st.setUnconfirmedSend(recorded);
    const auto *command = std::get_if<SendCall::Command>(&call.kind);
    const QString text = command ? command->text : std::get<SendCall::Prompt>(call.kind).text;
    SessionSync &sync = syncRecord(id);
    sync.sent = SessionSync::SentMark { recorded, SendEcho(st.chat(), text) };
    sync.restored.reset(); // a new send: an earlier one's late echo no longer matters
    QPointer<AppStore> self(this);
    // Not kept: a newer send or the echo changes the field, and the check
    // below then leaves it alone.
    m_timeoutChecks.add(m_clock.schedule(kPendingSendTimeoutMs, [self, id, recorded] {
        if (!self)
            return;
        SessionState *st = self->m_states.value(id);
        if (!st || st->unconfirmedSend() != recorded)
            return;
        qCWarning(lcStore).noquote() << "no echo of the send to" << id << "in time; back into the composer";
        self->failUnconfirmedSend(id, kNoEchoReason);
    }));
}

void AppStore::showPendingSend(const SendCall &call, const QString &id)
{
    SessionState &st = state(id);
    const std::optional<PendingSendPreview> preview = pendingPreview(call, st.chat());
    st.setPendingSend(preview);
    if (!preview)
        return;
    QPointer<AppStore> self(this);
    m_timeoutChecks.add(m_clock.schedule(kPendingSendTimeoutMs, [self, id, preview] {
        if (!self)
            return;
        SessionState *st = self->m_states.value(id);
        if (st && st->pendingSend() == preview)
            st->setPendingSend(std::nullopt);
    }));
}

std::optional<PendingSendPreview> AppStore::pendingPreview(const SendCall &call, const QList<ChatItem> &chat) const
{
    QString text;
    if (const auto *command = std::get_if<SendCall::Command>(&call.kind)) {
        text = command->text;
    } else {
        const auto &prompt = std::get<SendCall::Prompt>(call.kind);
        if (!prompt.text.trimmed().isEmpty()) {
            text = prompt.text;
        } else {
            QStringList lines;
            for (const Pick &pick : prompt.picks)
                lines.append(pick.comment.isEmpty() ? pick.answer : pick.answer + QStringLiteral(": ") + pick.comment);
            text = lines.join(QLatin1Char('\n'));
        }
    }
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return PendingSendPreview { text, m_clock.nowMs(), PendingSendPreview::newestPersonID(chat) };
}

void AppStore::restoreSend(const SendCall &call, SessionState &st)
{
    if (const auto *command = std::get_if<SendCall::Command>(&call.kind)) {
        mergeRestoredText(command->text, st);
        return;
    }
    const auto &prompt = std::get<SendCall::Prompt>(call.kind);
    mergeRestoredText(prompt.text, st);
    if (!prompt.picks.isEmpty())
        st.setDraftPicks(st.draftPicks() + prompt.picks);
    if (!prompt.images.isEmpty()) {
        for (const DraftImage &image : prompt.images)
            imageCache().seed(image);
        st.setDraftImages(st.draftImages() + prompt.images);
    }
    if (!prompt.files.isEmpty()) {
        QList<DraftFile> files = st.draftFiles();
        for (const ChatFile &file : prompt.files)
            files.append(DraftFile { QUuid::createUuid().toString(QUuid::WithoutBraces), file.name, file.size, file });
        st.setDraftFiles(std::move(files));
    }
}

bool AppStore::failUnconfirmedSend(const QString &id, const QString &reason)
{
    SessionState *st = m_states.value(id);
    if (!st || !st->unconfirmedSend())
        return false;
    const UnconfirmedSend unconfirmed = *st->unconfirmedSend();
    const ComposerContent before = composerContent(*st);
    restoreSend(unconfirmed.call, *st);
    const QString failure = QStringLiteral("Not sent: ") + reason;
    st->setSendFailure(failure);
    SessionSync &sync = syncRecord(id);
    if (sync.sent && sync.sent->send == unconfirmed)
        sync.restored
            = SessionSync::RestoredSend { sync.sent->echo, before, composerContent(*st), failure, m_clock.nowMs() };
    sync.sent.reset();
    st->setUnconfirmedSend(std::nullopt);
    st->setPendingSend(std::nullopt);
    releaseSendCopy(id);
    draftEdited(id);
    return true;
}

ComposerContent AppStore::composerContent(const SessionState &st) const
{
    return ComposerContent { st.draftText(), st.draftImages(), st.draftFiles(), st.draftPicks() };
}

void AppStore::takeBackRestoredSend(const QString &id, SessionState &st)
{
    // Found, not made: most sessions have no record of a restored send.
    const auto record = m_syncs.find(id);
    if (record == m_syncs.end() || !record->restored)
        return;
    SessionSync &sync = *record;
    if (m_clock.nowMs() - sync.restored->at > kLateEchoWindowMs) {
        sync.restored.reset();
        return;
    }
    const ChatItem *echo = sync.restored->echo.find(st.chat());
    // Only a sure echo takes text out of the composer: the sent text itself.
    if (!echo || (!sync.restored->echo.sentText().isEmpty() && echo->text != sync.restored->echo.sentText()))
        return;
    const SessionSync::RestoredSend restored = *sync.restored;
    sync.restored.reset();
    if (composerContent(st) != restored.after)
        return; // edited since: the user decides
    st.setDraftText(restored.before.text);
    st.setDraftImages(restored.before.images);
    st.setDraftFiles(restored.before.files);
    st.setDraftPicks(restored.before.picks);
    if (st.sendFailure() == restored.failure)
        st.setSendFailure(std::nullopt);
    draftEdited(id);
}

bool AppStore::canSendQueuedNow(const QString &id) const
{
    if (m_isReadOnly)
        return false;
    SessionState *st = m_states.value(id);
    if (!st || !st->info() || st->info()->status != SessionStatus::working)
        return false;
    return std::any_of(st->chat().cbegin(), st->chat().cend(), [](const ChatItem &item) {
        return item.kind == ChatItemKind::person && item.queued.value_or(false) && !item.removed.value_or(false);
    });
}

// ---------------------------------------------------------------- the sent prompt's copy on disk

void AppStore::keepSendCopy(const QString &id, const SendCall::Prompt &prompt)
{
    CachedDraft copy;
    copy.text = prompt.text;
    for (const DraftImage &image : prompt.images)
        copy.images.append(CachedDraftImage { image.mediaType, image.data, image.pixelWidth, image.pixelHeight });
    copy.files = prompt.files;
    copy.baseUpdatedAt = m_syncs.value(id).serverDraftUpdatedAt;
    copy.unsent = true;
    copy.typedOffline = false;
    syncRecord(id).sendCopy = copy;
    if (copy.text.isEmpty() && copy.images.isEmpty() && copy.files.isEmpty()) {
        // Picks alone are not kept on disk: nothing to write.
        removeDraftFile(id);
        return;
    }
    writeDraftFile(id, copy);
}

void AppStore::releaseSendCopy(const QString &id)
{
    const auto sync = m_syncs.find(id);
    if (sync == m_syncs.end())
        return;
    sync->sendCopy.reset();
    // The file now follows the composer again: removed when the server holds
    // the same draft, rewritten otherwise.
    SessionState *st = m_states.value(id);
    if (!st) {
        discardCachedDraft(id);
        return;
    }
    QList<ChatFile> uploaded;
    for (const DraftFile &file : st->draftFiles()) {
        if (file.file)
            uploaded.append(*file.file);
    }
    saveDraftCopy(id, st->draftText(), st->draftImages(), uploaded, draftDiffersFromAcked(*st, *sync));
}

} // namespace halvery
