#include "store/session/SessionState.h"

#include "net/WorkerPool.h"
#include "store/session/ChatRowRegrouping.h"
#include "store/session/CommandRunTracker.h"
#include "store/subagents/SubagentRunText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

#include <condition_variable>
#include <mutex>

namespace halvery {

namespace {

bool isTrue(const std::optional<bool> &flag)
{
    return flag.value_or(false);
}

QList<ChatRowModel> oneRowPerItem(const QList<ChatItem> &chat, bool, bool)
{
    QList<ChatRowModel> rows;
    rows.reserve(chat.size());
    for (const ChatItem &item : chat)
        rows.append(ChatRowModel { ChatRowModel::Kind::item, item.id, { item }, {} });
    return rows;
}

// Beside each state's rows memo: the chat index each row began at, which rows
// hold a subagent's transcript and how many leading items are unchanged since
// the rows were grouped, so a streamed change regroups only the tail. Kept here, by state, with the memo's other
// fields in the header.
struct RowStarts
{
    QList<qsizetype> starts;
    QList<qsizetype> transcriptRows;
    qsizetype unchanged = 0;
    // The rows' generation and, for the last few changes, how many leading rows each left as
    // they were: a reader that kept an earlier generation's rows skips comparing those.
    struct Change
    {
        quint64 from = 0;
        quint64 to = 0;
        qsizetype unchanged = 0;
    };
    quint64 generation = 0;
    QList<Change> changes;

    void record(qsizetype unchangedRows)
    {
        static quint64 last = 0; // shared by every state, so no generation names two lists
        const quint64 from = std::exchange(generation, ++last);
        if (changes.size() == kChanges)
            changes.removeFirst();
        changes.append(Change { from, generation, unchangedRows });
    }
    static constexpr qsizetype kChanges = 16;
};

QHash<const SessionState *, RowStarts> &rowStarts()
{
    static QHash<const SessionState *, RowStarts> table;
    return table;
}

void noteChatChange(const SessionState *state, qsizetype from)
{
    const auto it = rowStarts().find(state);
    if (it != rowStarts().end())
        it->unchanged = std::min(it->unchanged, from);
}

qint64 graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qint64 count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

void assertMainThread()
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
}

} // namespace

std::optional<QString> PendingSendPreview::newestPersonID(const QList<ChatItem> &chat)
{
    for (auto it = chat.crbegin(); it != chat.crend(); ++it) {
        if (it->kind == ChatItemKind::person && !it->parentToolUseId && !isTrue(it->removed))
            return it->id;
    }
    return std::nullopt;
}

ChatRowRegrouping::Regroup &ChatRowRegrouping::hook()
{
    static Regroup instance;
    return instance;
}

SessionStateHooks &SessionState::extensionHooks()
{
    static SessionStateHooks instance { oneRowPerItem, [](const QList<ChatItem> &) { return WorkingActivity {}; },
        [](SessionState &) {}, [](SessionState &) {} };
    return instance;
}

SessionState::SessionState(std::shared_ptr<AppPreferences> preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(std::move(preferences))
    , m_commandRuns(std::make_unique<CommandRunTracker>())
{
    m_roomCheck.setSingleShot(true);
    m_roomCheck.setInterval(0);
    connect(&m_roomCheck, &QTimer::timeout, this, [this] {
        const qsizetype size = m_chat.size();
        if (m_chat.isDetached() && m_chat.capacity() - size < size / 16)
            m_chat.reserve(size + size / 2);
    });
}

SessionState::~SessionState()
{
    dropChatIndexJob();
    rowStarts().remove(this);
}

// ---------------------------------------------------------------- chat

void SessionState::setChat(QList<ChatItem> chat)
{
    assertMainThread();
    const QList<ChatItem> previous = std::move(m_chat);
    qsizetype same = 0;
    if (previous.constData() == chat.constData()) {
        same = std::min(previous.size(), chat.size());
    } else {
        const qsizetype common = std::min(previous.size(), chat.size());
        while (same < common && previous.at(same) == chat.at(same))
            ++same;
    }
    noteChatChange(this, same);
    for (qsizetype i = same; i < previous.size(); ++i)
        m_chatTally.count(previous.at(i), -1);
    for (qsizetype i = same; i < chat.size(); ++i)
        m_chatTally.count(chat.at(i), 1);
    // A merge whose notification still waits counts as a change.
    const bool changed = m_chatWriteDeferred || same != previous.size() || same != chat.size();
    m_chat = std::move(chat);
    m_chatWriteDeferred = false;
    m_isChatIndexed = false;
    m_chatIndex = {};
    startChatIndex();
    keepRoomForAppends();
    ++chatRevision;
    runChatMemo.reset();
    if (changed)
        Q_EMIT this->changed(Field::chat);
    runChatWriteEffects(&previous);
}

void SessionState::runChatWriteEffects(const QList<ChatItem> *previous)
{
    setTurnOpen(turnIsOpen(m_chat));
    if (const auto &activityOf = extensionHooks().activity) {
        WorkingActivity activity = activityOf(m_chat);
        activity.runningSubagents = m_chatTally.runningSubagentCalls;
        setActivity(std::move(activity));
    }
    if (previous)
        placeDivider(*previous);
    if (const auto &carry = extensionHooks().carryOpenRowIDs)
        carry(*this);
    if (m_expandsNewToolRuns || m_expandsNewChatDetails) {
        if (const auto &open = extensionHooks().openArrivedChatItems)
            open(*this);
    }
}

// The id index of a long chat, built on a worker from a copy of the list (which shares
// its rows). The copy is let go before the index is handed over, and dropped by the GUI
// thread when it needs the index before the worker started, so that no write to the chat
// ever copies it.
struct SessionState::ChatIndexJob
{
    enum class Step { queued, running, done, dropped };
    std::mutex mutex;
    std::condition_variable finished;
    Step step = Step::queued;
    QList<ChatItem> chat;
    QHash<QString, qsizetype> index;
};

namespace {

constexpr qsizetype kChatIndexRoomRows = 1024;

QHash<QString, qsizetype> indexOf(const QList<ChatItem> &chat)
{
    // With room for the rows that stream in next: an index that grows while
    // a reply streams is hashed again whole inside that update.
    QHash<QString, qsizetype> index;
    index.reserve(chat.size() + std::min(chat.size(), kChatIndexRoomRows));
    for (qsizetype i = 0; i < chat.size(); ++i)
        index.insert(chat.at(i).id, i); // a repeated id: the later row wins
    return index;
}

QThreadPool &chatIndexPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool; // lives as long as the process: jobs may outlive states
        p->setMaxThreadCount(1);
        return keptPool(p);
    }();
    return *pool;
}

} // namespace

void SessionState::startChatIndex()
{
    dropChatIndexJob();
    if (m_chat.size() < kChatIndexOffThreadFrom)
        return;
    auto job = std::make_shared<ChatIndexJob>();
    job->chat = m_chat;
    m_chatIndexJob = job;
    chatIndexPool().start([job] {
        QList<ChatItem> chat;
        {
            const std::lock_guard lock(job->mutex);
            if (job->step != ChatIndexJob::Step::queued)
                return;
            job->step = ChatIndexJob::Step::running;
            chat = std::move(job->chat);
        }
        QHash<QString, qsizetype> index = indexOf(chat);
        chat = {};
        {
            const std::lock_guard lock(job->mutex);
            job->index = std::move(index);
            job->step = ChatIndexJob::Step::done;
        }
        job->finished.notify_all();
    });
}

void SessionState::dropChatIndexJob()
{
    if (!m_chatIndexJob)
        return;
    {
        const std::lock_guard lock(m_chatIndexJob->mutex);
        if (m_chatIndexJob->step == ChatIndexJob::Step::queued) {
            m_chatIndexJob->step = ChatIndexJob::Step::dropped;
            m_chatIndexJob->chat = {};
        }
    }
    m_chatIndexJob.reset();
}

void SessionState::ensureChatIndex()
{
    if (m_isChatIndexed)
        return;
    if (m_chatIndexJob) {
        std::unique_lock lock(m_chatIndexJob->mutex);
        if (m_chatIndexJob->step != ChatIndexJob::Step::queued) {
            // Running or done: the rest of its work is less than doing it all here.
            m_chatIndexJob->finished.wait(lock, [this] { return m_chatIndexJob->step == ChatIndexJob::Step::done; });
            m_chatIndex = std::move(m_chatIndexJob->index);
            lock.unlock();
            m_chatIndexJob.reset();
            m_isChatIndexed = true;
            return;
        }
        lock.unlock();
        dropChatIndexJob();
    }
    m_chatIndex = indexOf(m_chat);
    m_isChatIndexed = true;
}

SessionState::ChatMerge SessionState::mergeChat(const QList<ChatItem> &items, bool deferEffects)
{
    assertMainThread();
    ChatMerge merge;
    if (items.isEmpty())
        return merge;
    // The index first: a long chat's may still be shared with the worker building it.
    ensureChatIndex();
    // While rows are held back, a new item older than the first loaded row
    // belongs before it and is left to the pages.
    std::optional<double> oldest;
    if (m_earlierRows >= 1 && !m_chat.isEmpty())
        oldest = m_chat.constFirst().at;
    const qsizetype previousCount = m_chat.size();
    const auto willWrite = [&] {
        // The memo shares the list: drop it first, so the write below
        // changes the rows in place instead of copying the whole chat.
        if (!merge.chatChanged)
            runChatMemo.reset();
        merge.chatChanged = true;
    };
    for (const ChatItem &item : items) {
        const auto found = m_chatIndex.constFind(item.id);
        if (found != m_chatIndex.cend()) {
            if (!(m_chat.at(*found) == item)) {
                willWrite();
                noteChatChange(this, *found);
                m_chatTally.count(m_chat.at(*found), -1);
                m_chatTally.count(item, 1);
                m_chat[*found] = item;
            }
            continue;
        }
        const auto run = std::find_if(
            m_earlierRuns.cbegin(), m_earlierRuns.cend(), [&item](const ChatItem &r) { return r.id == item.id; });
        if (run != m_earlierRuns.cend()) {
            if (!(*run == item)) {
                m_earlierRuns[run - m_earlierRuns.cbegin()] = item;
                merge.runsChanged = true;
            }
            continue;
        }
        if (oldest && item.at < *oldest)
            continue;
        willWrite();
        noteChatChange(this, m_chat.size());
        m_chatIndex.insert(item.id, m_chat.size());
        m_chatTally.count(item, 1);
        m_chat.append(item);
    }
    if (m_chat.size() != previousCount)
        keepRoomForAppends();
    if (merge.runsChanged) {
        runChatMemo.reset();
        Q_EMIT changed(Field::earlierRuns);
    }
    if (!merge.chatChanged)
        return merge;
    ++chatRevision;
    placeDividerAfter(previousCount);
    if (deferEffects) {
        m_chatWriteDeferred = true;
        return merge;
    }
    Q_EMIT changed(Field::chat);
    runChatWriteEffects(nullptr);
    return merge;
}

void SessionState::keepRoomForAppends()
{
    // A long chat that runs out of room is copied whole into new memory by the next
    // append, inside the frame that shows the new item. When little room is left the
    // list grows in a turn of the event loop of its own, after the frame's paint (not
    // while another holder shares it, which would copy it).
    const qsizetype size = m_chat.size();
    if (m_roomCheck.isActive() || size < 1024 || m_chat.capacity() - size >= size / 16)
        return;
    m_roomCheck.start();
}

void SessionState::finishChatWrite()
{
    if (!m_chatWriteDeferred)
        return;
    m_chatWriteDeferred = false;
    Q_EMIT changed(Field::chat);
    runChatWriteEffects(nullptr);
}

void SessionState::placeDivider(const QList<ChatItem> &previous)
{
    if (m_newChatDividerItemID || m_isChatWatching || previous.isEmpty() || m_chat.isEmpty())
        return;
    const QString &lastID = previous.last().id;
    qsizetype found = -1;
    for (qsizetype i = m_chat.size() - 1; i >= 0; --i) {
        if (m_chat.at(i).id == lastID) {
            found = i;
            break;
        }
    }
    if (found < 0 || found == m_chat.size() - 1)
        return;
    std::optional<QString> divider;
    for (qsizetype i = found + 1; i < m_chat.size(); ++i) {
        if (m_chat.at(i).kind != ChatItemKind::person) {
            divider = m_chat.at(i).id;
            break;
        }
    }
    setNewChatDividerItemID(divider);
}

// The divider rule of placeDivider() for a merge: rows only change in place
// or are appended, so the previous last row is still at previousCount - 1
// and the new rows follow it.
void SessionState::placeDividerAfter(qsizetype previousCount)
{
    if (m_newChatDividerItemID || m_isChatWatching || previousCount == 0 || previousCount == m_chat.size())
        return;
    std::optional<QString> divider;
    for (qsizetype i = previousCount; i < m_chat.size(); ++i) {
        if (m_chat.at(i).kind != ChatItemKind::person) {
            divider = m_chat.at(i).id;
            break;
        }
    }
    setNewChatDividerItemID(divider);
}

bool SessionState::turnIsOpen(const QList<ChatItem> &chat)
{
    for (auto it = chat.crbegin(); it != chat.crend(); ++it) {
        if (it->parentToolUseId || isTrue(it->queued) || it->hidden)
            continue;
        return !it->cost.has_value();
    }
    return false;
}

bool SessionState::isRunningSubagentCall(const ChatItem &item)
{
    return item.subagent && item.subagent->state == SubagentState::running && item.tool;
}

void SessionState::ChatTally::count(const ChatItem &item, int sign)
{
    runningSubagentCalls += isRunningSubagentCall(item) ? sign : 0;
    queued += isTrue(item.queued) ? sign : 0;
}

void SessionState::setEarlierRuns(QList<ChatItem> runs)
{
    // The memo goes before the change is told, so that a reader of runChat()
    // the change reaches sees the new runs.
    if (m_earlierRuns != runs)
        runChatMemo.reset();
    assign(m_earlierRuns, std::move(runs), Field::earlierRuns);
}

void SessionState::setSentPromptCount(qint64 count)
{
    assign(m_sentPromptCount, count, Field::sentPromptCount);
    setNewChatDividerItemID(std::nullopt);
}

void SessionState::incrementSentPromptCount()
{
    ++m_sentPromptCount;
    Q_EMIT changed(Field::sentPromptCount);
    setNewChatDividerItemID(std::nullopt);
}

void SessionState::setEarlierRows(qint64 rows)
{
    assign(m_earlierRows, std::max<qint64>(0, rows), Field::earlierRows);
}

void SessionState::incrementEarlierRevealRevision()
{
    ++m_earlierRevealRevision;
    Q_EMIT changed(Field::earlierRevealRevision);
}

const QList<ChatItem> &SessionState::runChat()
{
    if (!runChatMemo)
        runChatMemo = m_earlierRuns.isEmpty() ? m_chat : m_earlierRuns + m_chat;
    return *runChatMemo;
}

namespace {

// Row id to its first item's id (a tool run without items maps to itself).
QString firstItemID(const ChatRowModel &row)
{
    return row.items.isEmpty() ? row.id : row.items.first().id;
}

} // namespace

const QList<ChatRowModel> &SessionState::chatRows()
{
    const bool showsHidden = m_preferences->nerdMode();
    const bool split = m_preferences->splitToolRunsByAPICall();
    const bool sameFlags
        = chatRowsMemo && chatRowsMemo->showsHidden == showsHidden && chatRowsMemo->splitByAPICall == split;
    if (sameFlags && chatRowsMemo->revision == chatRevision)
        return chatRowsMemo->rows;
    const auto &regroup = ChatRowRegrouping::hook();
    RowStarts &memo = rowStarts()[this];
    if (regroup && sameFlags && memo.starts.size() == chatRowsMemo->rows.size()) {
        // Only the rows from the first changed item on are built again.
        QList<ChatRowModel> dropped;
        const qsizetype kept = regroup(m_chat, memo.unchanged, showsHidden, split, chatRowsMemo->rows, memo.starts,
            &dropped, &memo.transcriptRows);
        chatRowsMemo->revision = chatRevision;
        memo.record(kept);
        if (QHash<QString, QString> *ids
            = previousChatRowFirstItemIDsMemo ? &*previousChatRowFirstItemIDsMemo : nullptr) {
            for (const ChatRowModel &row : std::as_const(dropped))
                ids->remove(row.id);
            const QList<ChatRowModel> &rows = chatRowsMemo->rows;
            for (qsizetype i = kept; i < rows.size(); ++i)
                ids->insert(rows.at(i).id, firstItemID(rows.at(i)));
        }
        memo.unchanged = m_chat.size();
        return chatRowsMemo->rows;
    }
    chatRowsMemo = ChatRowsMemo { chatRevision, showsHidden, split, {} };
    memo.starts.clear();
    memo.transcriptRows.clear();
    if (regroup) {
        regroup(m_chat, 0, showsHidden, split, chatRowsMemo->rows, memo.starts, nullptr, &memo.transcriptRows);
    } else {
        const auto &group = extensionHooks().groupRows ? extensionHooks().groupRows : oneRowPerItem;
        chatRowsMemo->rows = group(m_chat, showsHidden, split);
    }
    memo.unchanged = m_chat.size();
    memo.record(0);
    // Made from these rows when first asked for (a chat of thousands of rows
    // would hash every id in this turn for nothing).
    previousChatRowFirstItemIDsMemo.reset();
    return chatRowsMemo->rows;
}

quint64 SessionState::chatRowsGeneration() const
{
    const auto memo = rowStarts().constFind(this);
    return chatRowsMemo && memo != rowStarts().cend() ? memo->generation : 0;
}

qsizetype SessionState::chatRowsUnchangedSince(quint64 generation) const
{
    const auto memo = rowStarts().constFind(this);
    if (generation == 0 || !chatRowsMemo || memo == rowStarts().cend())
        return 0;
    qsizetype unchanged = chatRowsMemo->rows.size();
    quint64 at = memo->generation;
    for (auto change = memo->changes.crbegin(); change != memo->changes.crend() && at != generation; ++change) {
        if (change->to != at)
            return 0;
        unchanged = std::min(unchanged, change->unchanged);
        at = change->from;
    }
    return at == generation ? unchanged : 0;
}

const QHash<QString, QString> &SessionState::previousChatRowFirstItemIDs()
{
    if (!previousChatRowFirstItemIDsMemo) {
        QHash<QString, QString> ids;
        if (chatRowsMemo) {
            ids.reserve(chatRowsMemo->rows.size());
            for (const ChatRowModel &row : std::as_const(chatRowsMemo->rows))
                ids.insert(row.id, firstItemID(row));
        }
        previousChatRowFirstItemIDsMemo = std::move(ids);
    }
    return *previousChatRowFirstItemIDsMemo;
}

namespace {

bool isForegroundCall(const ChatItem &item)
{
    if (item.kind != ChatItemKind::tool || !item.tool || item.tool->result || item.script)
        return false;
    // A run that has ended (done, failed, stopped) no longer runs, even while
    // its call's result has not arrived.
    return !(item.subagent && (item.subagent->isBackground || !isActive(item.subagent->state)));
}

} // namespace

QStringList SessionState::foregroundCallIDs() const
{
    QStringList ids;
    if (!m_info || m_info->status != SessionStatus::working)
        return ids;
    for (const ChatItem &item : m_chat) {
        if (isForegroundCall(item))
            ids.append(item.tool->useId);
    }
    return ids;
}

bool SessionState::hasForegroundCall(const QSet<QString> &useIDs) const
{
    if (useIDs.isEmpty() || !m_info || m_info->status != SessionStatus::working)
        return false;
    for (auto it = m_chat.crbegin(); it != m_chat.crend(); ++it) {
        if (isForegroundCall(*it) && useIDs.contains(it->tool->useId))
            return true;
    }
    return false;
}

bool SessionState::resolvePendingTop()
{
    if (!m_isTopPending || m_earlierRows != 0)
        return false;
    setIsTopPending(false);
    return true;
}

// ---------------------------------------------------------------- draft

void SessionState::setDraftText(QString text)
{
    assign(m_draftText, std::move(text), Field::draftText);
    if (m_draftText.isEmpty())
        setComposerEditorHeight(std::nullopt);
}

void SessionState::setIsComposerEditing(bool editing)
{
    const bool previous = m_isComposerEditing;
    assign(m_isComposerEditing, editing, Field::isComposerEditing);
    if (!previous || editing)
        return;
    if (auto held = m_receivedDraftWhileEditing) {
        const std::optional<QString> over = std::exchange(m_parkedOver, std::nullopt);
        setReceivedDraftWhileEditing(std::nullopt);
        // What the user typed that the server never had is kept, under the
        // draft that waited: neither is lost, and both are in view.
        const bool ownText
            = over && m_draftText != *over && m_draftText != *held && !m_draftText.trimmed().isEmpty();
        applyReceivedDraft(ownText && !held->isEmpty() ? *held + QStringLiteral("\n\n") + m_draftText
                : ownText                               ? m_draftText
                                                        : *held);
    }
}

void SessionState::parkReceivedDraft(const QString &text, const QString &acknowledged)
{
    m_parkedOver = acknowledged;
    setReceivedDraftWhileEditing(text);
}

void SessionState::applyReceivedDraft(const QString &text)
{
    if (m_draftText == text)
        return;
    setDraftText(text);
    setDraftCaret(graphemeCount(text));
    incrementDraftCaretRequest();
}

void SessionState::incrementDraftCaretRequest()
{
    ++m_draftCaretRequest;
    Q_EMIT changed(Field::draftCaretRequest);
}

void SessionState::incrementEditorFocusRequest()
{
    ++m_editorFocusRequest;
    Q_EMIT changed(Field::editorFocusRequest);
}

void SessionState::stepRewindPicker(qint64 by)
{
    if (!m_rewindPicker)
        return;
    m_rewindPicker->step(by);
    Q_EMIT changed(Field::rewindPicker);
}

// ---------------------------------------------------------------- board

bool SessionState::boardHasUpdate(std::optional<double> newest, std::optional<double> serverSeen) const
{
    std::optional<double> seen = m_boardSeenAt;
    if (serverSeen)
        seen = seen ? std::max(*seen, *serverSeen) : *serverSeen;
    if (!newest || !seen)
        return false;
    return *seen < *newest;
}

// ---------------------------------------------------------------- folding

void SessionState::foldRule(const QSet<QString> &previous, const QSet<QString> &now)
{
    if (previous == now || isOpeningArrivedItems)
        return;
    ++m_foldRevision;
    Q_EMIT changed(Field::foldRevision);
}

void SessionState::setExpandedChatItemIDs(QSet<QString> ids)
{
    const QSet<QString> previous = m_expandedChatItemIDs;
    assign(m_expandedChatItemIDs, std::move(ids), Field::expandedChatItemIDs);
    foldRule(previous, m_expandedChatItemIDs);
}

void SessionState::setFullResultItemIDs(QSet<QString> ids)
{
    const QSet<QString> previous = m_fullResultItemIDs;
    assign(m_fullResultItemIDs, std::move(ids), Field::fullResultItemIDs);
    foldRule(previous, m_fullResultItemIDs);
}

void SessionState::setChatItemExpanded(const QString &id, bool expanded)
{
    const QSet<QString> previous = m_expandedChatItemIDs;
    if (expanded)
        m_expandedChatItemIDs.insert(id);
    else
        m_expandedChatItemIDs.remove(id);
    Q_EMIT changed(Field::expandedChatItemIDs);
    foldRule(previous, m_expandedChatItemIDs);
}

void SessionState::setFullResultShown(const QString &id, bool shown)
{
    const QSet<QString> previous = m_fullResultItemIDs;
    if (shown)
        m_fullResultItemIDs.insert(id);
    else
        m_fullResultItemIDs.remove(id);
    Q_EMIT changed(Field::fullResultItemIDs);
    foldRule(previous, m_fullResultItemIDs);
}

void SessionState::applyOpenedItems(QSet<QString> expanded, QSet<QString> fullResults)
{
    isOpeningArrivedItems = true;
    if (expanded != m_expandedChatItemIDs)
        setExpandedChatItemIDs(std::move(expanded));
    if (fullResults != m_fullResultItemIDs)
        setFullResultItemIDs(std::move(fullResults));
    isOpeningArrivedItems = false;
}

void SessionState::expandModeRule(bool previous, bool now)
{
    if (previous || !now)
        return;
    expandModeSeenItemID = m_chat.isEmpty() ? std::nullopt : std::optional(m_chat.last().id);
}

void SessionState::setExpandsNewToolRuns(bool on)
{
    const bool previous = m_expandsNewToolRuns;
    assign(m_expandsNewToolRuns, on, Field::expandsNewToolRuns);
    expandModeRule(previous, on);
}

void SessionState::setExpandsNewChatDetails(bool on)
{
    const bool previous = m_expandsNewChatDetails;
    assign(m_expandsNewChatDetails, on, Field::expandsNewChatDetails);
    expandModeRule(previous, on);
}

void SessionState::setWorkflowAgentItems(QHash<QString, QList<ChatItem>> items)
{
    assign(m_workflowAgentItems, std::move(items), Field::workflowAgentItems);
    ++workflowItemsRevision;
}

} // namespace halvery
