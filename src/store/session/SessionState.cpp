#include "store/session/SessionState.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QThread>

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
}

SessionState::~SessionState() = default;

// ---------------------------------------------------------------- chat

void SessionState::setChat(QList<ChatItem> chat)
{
    assertMainThread();
    QList<ChatItem> previous = m_chat;
    assign(m_chat, std::move(chat), Field::chat);
    ++chatRevision;
    runChatMemo.reset();
    setTurnOpen(turnIsOpen(m_chat));
    if (const auto &activityOf = extensionHooks().activity)
        setActivity(activityOf(m_chat));
    placeDivider(previous);
    if (const auto &carry = extensionHooks().carryOpenRowIDs)
        carry(*this);
    if (m_expandsNewToolRuns || m_expandsNewChatDetails) {
        if (const auto &open = extensionHooks().openArrivedChatItems)
            open(*this);
    }
}

void SessionState::placeDivider(const QList<ChatItem> &previous)
{
    if (m_newChatDividerItemID || m_isChatWatching || previous.isEmpty() || m_chat.isEmpty())
        return;
    const QString &lastID = previous.last().id;
    qsizetype found = -1;
    for (qsizetype i = m_chat.size() - 1; i >= 0; --i) {
        if (m_chat[i].id == lastID) {
            found = i;
            break;
        }
    }
    if (found < 0 || found == m_chat.size() - 1)
        return;
    std::optional<QString> divider;
    for (qsizetype i = found + 1; i < m_chat.size(); ++i) {
        if (m_chat[i].kind != ChatItemKind::person) {
            divider = m_chat[i].id;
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

void SessionState::setEarlierRuns(QList<ChatItem> runs)
{
    assign(m_earlierRuns, std::move(runs), Field::earlierRuns);
    runChatMemo.reset();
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

const QList<ChatRowModel> &SessionState::chatRows()
{
    const bool showsHidden = m_preferences->nerdMode();
    const bool split = m_preferences->splitToolRunsByAPICall();
    if (chatRowsMemo && chatRowsMemo->revision == chatRevision && chatRowsMemo->showsHidden == showsHidden
        && chatRowsMemo->splitByAPICall == split)
        return chatRowsMemo->rows;
    const auto &group = extensionHooks().groupRows ? extensionHooks().groupRows : oneRowPerItem;
    chatRowsMemo = ChatRowsMemo { chatRevision, showsHidden, split, group(m_chat, showsHidden, split) };
    QHash<QString, QString> firstItemIDs;
    // Row id to its first item's id (a tool run without items maps to itself).
    for (const ChatRowModel &row : std::as_const(chatRowsMemo->rows))
        firstItemIDs.insert(row.id, row.items.isEmpty() ? row.id : row.items.first().id);
    if (firstItemIDs != previousChatRowFirstItemIDs)
        previousChatRowFirstItemIDs = std::move(firstItemIDs);
    return chatRowsMemo->rows;
}

QStringList SessionState::foregroundCallIDs() const
{
    QStringList ids;
    if (!m_info || m_info->status != SessionStatus::working)
        return ids;
    for (const ChatItem &item : m_chat) {
        if (item.kind != ChatItemKind::tool || !item.tool || item.tool->result || item.script)
            continue;
        if (item.subagent && item.subagent->isBackground)
            continue;
        ids.append(item.tool->useId);
    }
    return ids;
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
        setReceivedDraftWhileEditing(std::nullopt);
        applyReceivedDraft(*held);
    }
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
