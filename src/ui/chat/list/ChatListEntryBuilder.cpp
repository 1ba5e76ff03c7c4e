#include "ui/chat/list/ChatListEntryBuilder.h"

#include <algorithm>

namespace halvery {

namespace {

bool holdsListedItem(const ChatRowModel &row)
{
    const auto listed = [](const ChatItem &item) { return RewindPicker::isListed(item); };
    return std::any_of(row.items.cbegin(), row.items.cend(), listed)
        || std::any_of(row.children.cbegin(), row.children.cend(), listed);
}

// The ids a row's context reads.
template <class Visit> void forEachContextID(const ChatRowModel &row, Visit visit)
{
    switch (row.kind) {
    case ChatRowModel::Kind::item:
        if (!row.items.isEmpty())
            visit(row.items.first().id);
        break;
    case ChatRowModel::Kind::toolRun:
        visit(row.id);
        for (const ChatItem &item : row.items)
            visit(item.id);
        break;
    case ChatRowModel::Kind::subagentRun:
        break;
    }
}

QSet<QString> symmetricDifference(const QSet<QString> &a, const QSet<QString> &b)
{
    QSet<QString> changed;
    for (const QString &id : a) {
        if (!b.contains(id))
            changed.insert(id);
    }
    for (const QString &id : b) {
        if (!a.contains(id))
            changed.insert(id);
    }
    return changed;
}

} // namespace

ChatListEntryBuilder::RowKey ChatListEntryBuilder::RowKey::of(const ChatRowModel &row)
{
    return { row.kind, row.id.constData(), row.items.constData(), row.children.constData(), row.id.size(),
        row.items.size(), row.children.size() };
}

void ChatListEntryBuilder::reset()
{
    *this = ChatListEntryBuilder();
}

qsizetype ChatListEntryBuilder::firstReachedRow(const QList<ChatRowModel> &rows, const ChatListEntries::RowFlags &flags,
    qsizetype sameRows, QList<qsizetype> &rebuilt, QList<qsizetype> &rekeyed) const
{
    if (!m_hasBuilt || flags.showsTurnCost != m_flags.showsTurnCost || flags.isReadOnly != m_flags.isReadOnly)
        return 0;
    // The first row that differs from the last build's, after those the caller
    // knows are the same.
    const qsizetype common = std::min(rows.size(), m_rowEntries.size());
    qsizetype first = std::clamp<qsizetype>(sameRows, 0, common);
    Q_ASSERT(std::equal(rows.cbegin(), rows.cbegin() + first, m_rowKeys.cbegin(),
        [](const ChatRowModel &row, const RowKey &key) { return RowKey::of(row) == key; }));
    // Copies of one row (the grouping keeps the unchanged ones) are the same row
    // without comparing their items; an equal row built again is known by its
    // new lists from now on.
    while (first < common) {
        if (!(m_rowKeys.at(first) == RowKey::of(rows.at(first)))) {
            if (!(m_rowModels.at(first) == rows.at(first)))
                break;
            rekeyed.append(first);
        }
        ++first;
    }
    if (first == 0)
        return 0;
    // Replies before it that the change can reach, back to the last prompt
    // (cost placements and the reserved slot stop there) and the last listed
    // item (rewind targets stop there).
    std::optional<QString> target; // the first listed item from the change on
    const auto findTarget = [&] {
        for (qsizetype i = first; i < rows.size() && !target; ++i) {
            const ChatRowModel &row = rows.at(i);
            for (const QList<ChatItem> *items : { &row.items, &row.children }) {
                const auto it = std::find_if(
                    items->cbegin(), items->cend(), [](const ChatItem &item) { return RewindPicker::isListed(item); });
                if (it != items->cend()) {
                    target = it->id;
                    break;
                }
            }
        }
    };
    findTarget();
    const bool slotsMove = flags.turnOpen != m_flags.turnOpen || flags.lastPersonIndex != m_flags.lastPersonIndex;
    bool costSettled = false; // a row offering a cost stands between
    bool promptSeen = false;
    bool listedSeen = false;
    for (qsizetype i = first - 1; i >= 0 && !(promptSeen && listedSeen && costSettled); --i) {
        const ChatRowModel &row = rows.at(i);
        if (ChatListEntries::isSinglePrompt(row))
            promptSeen = true;
        if (holdsListedItem(row))
            listedSeen = true;
        if (!ChatListEntries::isSingleReply(row)) {
            costSettled = costSettled || promptSeen || ChatListEntries::offersCost(row);
            continue;
        }
        const ChatItem &reply = row.items.first();
        const ReplyActions *actions
            = m_rowEntries.at(i).asRow()->cost.reply ? &*m_rowEntries.at(i).asRow()->cost.reply : nullptr;
        const bool takesCost = !promptSeen && !costSettled && reply.workedMs && !reply.cost;
        const bool retargets = !listedSeen && actions && actions->canFork && actions->rewindTargetID != target;
        if (takesCost || retargets || (slotsMove && !promptSeen))
            rebuilt.append(i);
        costSettled = costSettled || promptSeen || ChatListEntries::offersCost(row);
    }
    // The last reply's slot may move.
    for (const std::optional<qsizetype> &last : { m_flags.lastReplyIndex, flags.lastReplyIndex }) {
        if (last && *last < first && !rebuilt.contains(*last))
            rebuilt.append(*last);
    }
    // Rows before that whose fold state changed, or that show the session
    // working when it started or stopped.
    const bool foldChanged = flags.expanded != m_flags.expanded || flags.fullResults != m_flags.fullResults;
    const bool workingChanged = flags.sessionIsWorking != m_flags.sessionIsWorking;
    if (foldChanged || workingChanged) {
        QSet<QString> ids;
        if (foldChanged) {
            ids = symmetricDifference(flags.expanded, m_flags.expanded);
            ids.unite(symmetricDifference(flags.fullResults, m_flags.fullResults));
        }
        for (qsizetype i = 0; i < first; ++i) {
            const ChatRowModel &row = rows.at(i);
            bool reached = workingChanged && ChatRowContext::make(row, {}, {}, true).isWorking;
            if (!reached && !ids.isEmpty())
                forEachContextID(row, [&](const QString &id) { reached = reached || ids.contains(id); });
            if (reached && !rebuilt.contains(i))
                rebuilt.append(i);
        }
    }
    std::sort(rebuilt.begin(), rebuilt.end());
    return first;
}

const QList<ChatListEntry> &ChatListEntryBuilder::update(const QList<ChatRowModel> &rows, const QList<ChatItem> &queued,
    const std::optional<QString> &dividerRowID, const QSet<QString> &expanded, const QSet<QString> &fullResults,
    bool sessionIsWorking, bool showsTurnCost, bool turnOpen, bool isReadOnly,
    const std::optional<ShowEarlierModel> &earlier, qsizetype sameRows)
{
    ChatListEntries::RowFlags flags { expanded, fullResults, sessionIsWorking, showsTurnCost, turnOpen, isReadOnly, {},
        {} };
    for (qsizetype i = rows.size() - 1; i >= 0 && !(flags.lastReplyIndex && flags.lastPersonIndex); --i) {
        if (!flags.lastReplyIndex && ChatListEntries::isSingleReply(rows.at(i)))
            flags.lastReplyIndex = i;
        else if (!flags.lastPersonIndex && ChatListEntries::isSinglePrompt(rows.at(i)))
            flags.lastPersonIndex = i;
    }
    QList<qsizetype> rebuilt;
    QList<qsizetype> rekeyed;
    const qsizetype first = firstReachedRow(rows, flags, sameRows, rebuilt, rekeyed);

    // The kept rows' entries stay where they are: the list is cut after them and
    // grows in place (with room, as the chat does), so a streamed change neither
    // copies nor allocates every entry. The entries cut off are compared with
    // their new ones below.
    QList<ChatListEntry> cut;
    QList<ChatListEntry> rowEntries;
    QList<RowKey> rowKeys;
    QList<ChatRowModel> rowModels;
    if (first == 0) {
        cut = std::move(m_rowEntries);
    } else {
        cut = m_rowEntries.mid(first);
        rowEntries = std::move(m_rowEntries);
        rowEntries.resize(first);
        rowKeys = std::move(m_rowKeys);
        rowKeys.resize(first);
        rowModels = std::move(m_rowModels);
        rowModels.resize(first);
    }
    const auto keyRow = [&](qsizetype i) {
        rowModels[i] = rows.at(i);
        rowKeys[i] = RowKey::of(rows.at(i));
    };
    for (const qsizetype i : std::as_const(rekeyed))
        keyRow(i);
    if (rowEntries.capacity() < rows.size())
        rowEntries.reserve(rows.size() >= kRoomFrom ? rows.size() + rows.size() / 4 : rows.size());
    if (rowKeys.capacity() < rows.size())
        rowKeys.reserve(rows.size() >= kRoomFrom ? rows.size() + rows.size() / 4 : rows.size());
    if (rowModels.capacity() < rows.size())
        rowModels.reserve(rows.size() >= kRoomFrom ? rows.size() + rows.size() / 4 : rows.size());
    if (!rebuilt.isEmpty() || first < rows.size()) {
        // Placements from a prompt on are exact: no reply before it reaches past it.
        const qsizetype low = rebuilt.isEmpty() ? first : std::min(first, rebuilt.first());
        qsizetype from = low;
        while (from > 0 && !ChatListEntries::isSinglePrompt(rows.at(from)))
            --from;
        const auto placements = ChatListEntries::costPlacements(rows, showsTurnCost, from, rows.size());
        const QHash<QString, QString> targets = ChatListEntries::rewindTargets(rows, low, rows.size());
        for (const qsizetype i : std::as_const(rebuilt)) {
            rowEntries[i] = ChatListEntries::rowEntry(rows.at(i), i, placements.at(i - from), flags, targets);
            keyRow(i);
        }
        for (qsizetype i = first; i < rows.size(); ++i) {
            ChatListEntry entry = ChatListEntries::rowEntry(rows.at(i), i, placements.at(i - from), flags, targets);
            // An entry equal to the last build's stays shared with it.
            if (i - first < cut.size() && cut.at(i - first) == entry)
                entry = cut.at(i - first);
            rowKeys.append(RowKey::of(rows.at(i)));
            rowModels.append(rows.at(i));
            rowEntries.append(std::move(entry));
        }
    }
    m_lastBuiltRows = rows.size() - first + rebuilt.size();

    // The complete list changes in place from the first row whose entry may differ
    // (or a divider that moved): the entries before it stay where they are, so a
    // streamed change neither copies nor lets go of every entry.
    qsizetype changedRow = rebuilt.isEmpty() ? first : std::min(first, rebuilt.first());
    ChatListEntry earlierEntry;
    if (earlier) {
        ChatListEntry entry = ChatListEntry::earlier(*earlier);
        if (!m_earlier || !(*m_earlier == entry))
            m_earlier = entry;
        earlierEntry = *m_earlier;
    }
    const qsizetype lead = earlier ? 1 : 0;
    const bool leadKept
        = m_hasBuilt && lead == m_lead && (!earlier || m_entries.constFirst().isSharedWith(earlierEntry));
    if (!leadKept)
        changedRow = 0;
    // Rows a divider goes before: those before `changedRow` are the same rows as in the last
    // build, so only another divider makes the earlier ones change.
    if (dividerRowID != m_dividerID) {
        if (!m_dividerRows.isEmpty())
            changedRow = std::min(changedRow, m_dividerRows.first());
        m_dividerRows.clear();
        if (dividerRowID) {
            for (qsizetype i = 0; i < changedRow; ++i) {
                if (*dividerRowID == rows.at(i).id) {
                    changedRow = i;
                    break;
                }
            }
        }
        m_dividerID = dividerRowID;
    }
    while (!m_dividerRows.isEmpty() && m_dividerRows.last() >= changedRow)
        m_dividerRows.removeLast();
    const qsizetype kept = leadKept ? lead + changedRow + m_dividerRows.size() : 0;
    if (m_entries.size() > kept)
        m_entries.resize(kept);
    m_keptSinceTaken = std::min(m_keptSinceTaken, m_entries.size());
    const qsizetype size = rows.size() + queued.size() + 3;
    if (m_entries.capacity() < size)
        m_entries.reserve(size >= kRoomFrom ? size + size / 4 : size);
    if (earlier && kept == 0)
        m_entries.append(earlierEntry);
    for (qsizetype i = changedRow; i < rows.size(); ++i) {
        if (dividerRowID && *dividerRowID == rows.at(i).id) {
            if (!m_divider)
                m_divider = ChatListEntry::newDivider();
            m_entries.append(*m_divider);
            m_dividerRows.append(i);
        }
        m_entries.append(rowEntries.at(i));
    }
    if (!m_working || !(*m_working == ChatListEntry::working(sessionIsWorking)))
        m_working = ChatListEntry::working(sessionIsWorking);
    m_entries.append(*m_working);
    QList<ChatListEntry> queuedEntries;
    queuedEntries.reserve(queued.size());
    for (qsizetype i = 0; i < queued.size(); ++i) {
        ChatListEntry entry = ChatListEntry::queued(queued.at(i));
        if (i < m_queued.size() && m_queued.at(i) == entry)
            entry = m_queued.at(i);
        queuedEntries.append(entry);
        m_entries.append(entry);
    }
    m_lead = lead;

    m_hasBuilt = true;
    m_rowEntries = std::move(rowEntries);
    m_rowKeys = std::move(rowKeys);
    m_rowModels = std::move(rowModels);
    m_flags = std::move(flags);
    m_queued = std::move(queuedEntries);
    return m_entries;
}

QList<ChatListEntry> ChatListEntryBuilder::build(const QList<ChatRowModel> &rows, const QList<ChatItem> &queued,
    const std::optional<QString> &dividerRowID, const QSet<QString> &expanded, const QSet<QString> &fullResults,
    bool sessionIsWorking, bool showsTurnCost, bool turnOpen, bool isReadOnly,
    const std::optional<ShowEarlierModel> &earlier)
{
    return update(rows, queued, dividerRowID, expanded, fullResults, sessionIsWorking, showsTurnCost, turnOpen,
        isReadOnly, earlier);
}

} // namespace halvery
