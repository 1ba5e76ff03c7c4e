// Chat handlers: streamed updates merged by id, resetting tails with held
// back history, earlier pages, and the echo that confirms a send.

#include "store/app/AppStore.h"

#include "net/socket/MessageSource.h"
#include "store/cache/SnapshotWriter.h"
#include "wire/messages/DecodeMessage.h"

namespace halvery {

void AppStore::applyChat(const QString &id, const QList<ChatItem> &items, bool reset)
{
    SessionState &st = state(id);
    if (reset) {
        resetChat(st, id, items, 0, {}, {});
    } else {
        const bool defer = m_drainDepth > 0;
        // A session already waiting is already listed (the list is taken as
        // the waits are finished).
        const bool waited = st.isChatWriteDeferred();
        st.mergeChat(items, defer);
        if (defer && !waited && st.isChatWriteDeferred())
            m_deferredChatWrites.insert(id);
    }
    confirmUnconfirmedSend(id, st);
    markChatLive(st, id);
}

void AppStore::resetChat(SessionState &st, const QString &id, const QList<ChatItem> &items, qint64 earlierRows,
    const QStringList &earlierPrompts, const QList<ChatItem> &earlierRuns)
{
    st.setChat(items);
    st.setSendFailure(std::nullopt);
    st.setEarlierRows(std::max<qint64>(earlierRows, 0));
    st.setEarlierPrompts(st.earlierRows() >= 1 ? earlierPrompts : QStringList {});
    if (st.earlierRows() < 1) {
        st.setEarlierRuns({});
    } else {
        QSet<QString> inTail;
        for (const ChatItem &item : items)
            inTail.insert(item.id);
        QList<ChatItem> runs = earlierRuns;
        runs.removeIf([&inTail](const ChatItem &r) { return inTail.contains(r.id); });
        st.setEarlierRuns(std::move(runs));
    }
    clearEarlierRequest(st, id);
}

void AppStore::applyChatPage(ChatPage page)
{
    SessionState *st = m_states.value(page.id);
    if (!st || st->chat().isEmpty() || st->chat().first().id != page.before)
        return;
    QSet<QString> loaded;
    for (const ChatItem &item : st->chat())
        loaded.insert(item.id);
    // The page's ids matter only to earlier runs it may bring (a page of
    // thousands of rows would hash every id for nothing).
    const bool takesRuns = page.earlierRows > 0 && !st->earlierRuns().isEmpty();
    QSet<QString> pageIDs;
    qsizetype prompts = 0;
    for (const ChatItem &item : std::as_const(page.items)) {
        if (takesRuns)
            pageIDs.insert(item.id);
        if (item.kind == ChatItemKind::person)
            ++prompts;
    }
    // The page's own list becomes the chat: a page decoded off this thread
    // comes with room for the loaded rows and the rows that stream in next,
    // so its rows are neither copied nor moved here.
    QList<ChatItem> chat = std::move(page.items);
    chat.removeIf([&loaded](const ChatItem &item) { return loaded.contains(item.id); });
    const qsizetype rows = chat.size() + st->chat().size();
    if (chat.capacity() < rows)
        chat.reserve(chatCapacityFor(rows));
    chat.append(st->chat());
    st->setChat(std::move(chat));
    st->setEarlierRows(std::max<qint64>(page.earlierRows, 0));
    if (st->earlierRows() != 0) {
        if (!st->earlierRuns().isEmpty()) {
            QList<ChatItem> runs = st->earlierRuns();
            runs.removeIf([&pageIDs](const ChatItem &r) { return pageIDs.contains(r.id); });
            st->setEarlierRuns(std::move(runs));
        }
        QStringList earlierPrompts = st->earlierPrompts();
        earlierPrompts.resize(std::max<qsizetype>(0, earlierPrompts.size() - prompts));
        st->setEarlierPrompts(std::move(earlierPrompts));
    } else {
        st->setEarlierRuns({});
        st->setEarlierPrompts({});
    }
    if (const std::optional<EarlierRequest> request = st->earlierRequest()) {
        if (std::holds_alternative<EarlierRequest::All>(request->value)) {
            if (st->earlierRows() == 0)
                st->setEarlierRequest(std::nullopt);
        } else {
            st->setEarlierRequest(std::nullopt);
            st->incrementEarlierRevealRevision();
            if (m_syncs.value(page.id).allEarlierAfterPage) {
                syncRecord(page.id).allEarlierAfterPage = false;
                loadAllEarlier(page.id);
            }
        }
    }
    confirmUnconfirmedSend(page.id);
    markChatLive(*st, page.id);
}

void AppStore::confirmUnconfirmedSend(const QString &id)
{
    if (SessionState *st = m_states.value(id))
        confirmUnconfirmedSend(id, *st);
}

void AppStore::confirmUnconfirmedSend(const QString &id, SessionState &state)
{
    SessionState *st = &state;
    takeBackRestoredSend(id, *st);
    releaseTakenBack(id, false);
    // The shown send ends with its echo: once the newest own prompt has moved on, a
    // later change (that prompt taken back from the queue) shows no send again.
    if (const std::optional<PendingSendPreview> &pending = st->pendingSend();
        pending && PendingSendPreview::newestPersonID(st->chat()) != pending->newestPersonIDAtSend)
        st->setPendingSend(std::nullopt);
    if (!st->unconfirmedSend())
        return;
    // A send of this store is told by its echo; a record set any other way
    // by the newest own prompt changing.
    const auto sync = m_syncs.constFind(id);
    const bool marked = sync != m_syncs.cend() && sync->sent && sync->sent->send == *st->unconfirmedSend();
    const bool echoed = marked
        ? sync->sent->echo.find(st->chat()) != nullptr
        : PendingSendPreview::newestPersonID(st->chat()) != st->unconfirmedSend()->newestPersonIDAtSend;
    if (!echoed)
        return;
    st->setUnconfirmedSend(std::nullopt);
    syncRecord(id).sent.reset();
    releaseSendCopy(id); // the echo confirms: the draft file need not keep it
}

void AppStore::markChatLive(SessionState &st, const QString &id)
{
    st.setCachedAt(std::nullopt);
    st.setIsLoaded(true);
    syncRecord(id).isLiveData = true;
    m_writer->scheduleLiveContentSave(id);
}

void AppStore::clearEarlierRequest(SessionState &st, const QString &id)
{
    st.setEarlierRequest(std::nullopt);
    st.setIsTopPending(false);
    const auto sync = m_syncs.find(id);
    if (sync != m_syncs.end())
        sync->allEarlierAfterPage = false;
}

SessionState *AppStore::earlierRequestableState(const QString &id) const
{
    if (!m_connection.isOnline() || m_isReadOnly)
        return nullptr;
    SessionState *st = m_states.value(id);
    if (!st || st->earlierRows() <= 0)
        return nullptr;
    return st;
}

void AppStore::loadEarlier(const QString &id)
{
    SessionState *st = earlierRequestableState(id);
    if (!st || st->earlierRequest() || st->chat().isEmpty())
        return;
    const QString before = st->chat().first().id;
    st->setEarlierRequest(EarlierRequest::page(before));
    send(AppToServer { AppToServer::ChatPage { id, before, kPageRows } });
}

void AppStore::loadAllEarlier(const QString &id)
{
    SessionState *st = earlierRequestableState(id);
    if (!st || st->chat().isEmpty())
        return;
    const std::optional<EarlierRequest> request = st->earlierRequest();
    if (!request) {
        st->setEarlierRequest(EarlierRequest::all());
        send(AppToServer { AppToServer::ChatPage { id, st->chat().first().id, std::nullopt } });
    } else if (std::holds_alternative<EarlierRequest::Page>(request->value)) {
        syncRecord(id).allEarlierAfterPage = true;
    }
}

bool AppStore::isLoadingAllEarlier(const QString &id) const
{
    SessionState *st = m_states.value(id);
    if (!st || st->earlierRows() < 1)
        return false;
    if (st->earlierRequest() && std::holds_alternative<EarlierRequest::All>(st->earlierRequest()->value))
        return true;
    return m_syncs.value(id).allEarlierAfterPage;
}

bool AppStore::jumpChatToTop(const QString &id)
{
    state(id);
    if (!earlierRequestableState(id))
        return true;
    loadAllEarlier(id);
    state(id).setIsTopPending(true);
    return false;
}

} // namespace halvery
