// How a change of the chat list's entries reaches its index and height tree, and
// the rows a large change prepares in the turns before it arrives.

#include "ui/chat/list/ChatListView.h"

#include "ui/chat/list/ChatListDiff.h"
#include "ui/chat/list/ChatListEntry.h"

#include <algorithm>

namespace halvery {

void ChatListView::applyChange(const QList<ChatListEntry> &entries, const ChatListDiff &diff)
{
    // The entries both lists start with keep their places, heights and cells: only the
    // rest (a streamed change's tail) is indexed and measured again.
    qsizetype same = 0;
    if (!diff.reloadsAll) {
        // The diff knows how many leading entries its arrays (these) start with alike.
        const qsizetype common = std::min(m_entries.size(), entries.size());
        same = std::min(diff.samePrefix, common);
        Q_ASSERT(std::equal(m_entries.cbegin(), m_entries.cbegin() + same, entries.cbegin()));
        while (same < common && m_entries.at(same) == entries.at(same))
            ++same;
    }
    // Heights of rows that neither arrived nor changed carry over; only the tail's heights
    // are written again.
    QList<double> tail;
    QList<bool> staleTail;
    if (!diff.reloadsAll) {
        QList<bool> fresh(entries.size() - same, false);
        for (const QList<qsizetype> *indexes : { &diff.inserted, &diff.reloaded }) {
            for (const qsizetype j : *indexes) {
                if (j >= same && j < entries.size())
                    fresh[j - same] = true;
            }
        }
        tail.reserve(entries.size() - same);
        for (qsizetype j = same; j < entries.size(); ++j) {
            const int old = fresh.at(j - same) ? -1 : rowOf(entries.at(j).id());
            tail << (old >= 0 ? m_heights.height(old) : -1);
            if (m_staleCount > 0)
                staleTail << (old >= 0 && m_stale.at(old));
        }
    }
    // A repeated id keeps its first index.
    for (qsizetype i = same; i < m_entries.size(); ++i) {
        const QString id = m_entries.at(i).id();
        if (const auto it = m_indexByID.constFind(id); it != m_indexByID.cend() && it.value() + m_indexShift >= same)
            m_indexByID.erase(it);
    }
    // The list is the view's own: it changes in place from the first entry that differs.
    ChatListEntry::assign(m_entries, entries);
    findExpandedRows(same);
    if (same == 0) {
        // Indexed afresh from the end, so a repeated id's first index is
        // the one left, with one hash operation a row.
        m_indexByID.clear();
        m_indexShift = 0;
        m_indexByID.reserve(m_entries.size());
        for (qsizetype i = m_entries.size() - 1; i >= 0; --i)
            m_indexByID.insert(m_entries.at(i).id(), int(i));
    } else {
        m_indexByID.reserve(m_entries.size());
        for (qsizetype i = same; i < m_entries.size(); ++i) {
            const QString id = m_entries.at(i).id();
            if (!m_indexByID.contains(id))
                m_indexByID.insert(id, int(i) - m_indexShift);
        }
    }
    if (diff.reloadsAll) {
        resetHeights();
        return;
    }
    for (qsizetype j = 0; j < tail.size(); ++j) {
        if (tail.at(j) < 0)
            tail[j] = computeHeight(int(same + j));
    }
    m_heights.replaceFrom(same, tail);
    if (m_staleCount > 0) {
        m_stale.resize(same);
        m_stale.append(staleTail);
        m_staleCount = int(std::count(m_stale.cbegin(), m_stale.cend(), true));
    }
}

bool ChatListView::spliceFront(const QList<ChatListEntry> &entries)
{
    PreparedRows &p = m_prepared;
    if (p.entries.isEmpty() || !preparedHeightsHold() || m_heights.count() != m_entries.size())
        return false;
    // The rows both lists end with (the listed ones), and what goes in front of them.
    const qsizetype common = std::min(m_entries.size(), entries.size());
    qsizetype kept = 0;
    while (kept < common && m_entries.at(m_entries.size() - 1 - kept) == entries.at(entries.size() - 1 - kept))
        ++kept;
    const qsizetype oldFront = m_entries.size() - kept;
    const qsizetype front = entries.size() - kept;
    qsizetype lead = 0; // the entries above the rows (the earlier-history row)
    while (lead < front && !entries.at(lead).isRow())
        ++lead;
    const qsizetype prepared = p.entries.size();
    if (lead + prepared > entries.size())
        return false;
    // The prepared rows follow the lead in their order, with their ids: rows
    // changed since they were prepared (an update between the turns, a reply
    // whose slot moved) are estimated again. Rows after them were not
    // prepared (the kept rows, or rows the last turn did not reach).
    QList<double> heights;
    heights.reserve(entries.size());
    for (qsizetype j = 0; j < lead; ++j)
        heights << computeHeight(entries.at(j));
    for (qsizetype j = lead; j < entries.size(); ++j) {
        const qsizetype k = j - lead;
        const ChatListEntry &entry = entries.at(j);
        const bool shared = k < prepared && entry.isSharedWith(p.entries.at(k));
        if (k < prepared && !shared && entry.id() != p.entries.at(k).id())
            return false;
        if (j < front)
            heights << (shared && p.heights.at(k) >= 0 ? p.heights.at(k) : computeHeight(entry));
    }
    const double oldTop = m_heights.top(int(oldFront));
    for (qsizetype i = oldFront; i < m_entries.size(); ++i)
        heights << m_heights.height(int(i));
    if (m_staleCount > 0 && m_stale.size() == m_entries.size()) {
        QList<bool> stale(front, false);
        stale.append(m_stale.mid(oldFront));
        m_stale = std::move(stale);
        m_staleCount = int(std::count(m_stale.cbegin(), m_stale.cend(), true));
    } else {
        m_stale.clear();
        m_staleCount = 0;
    }
    // The prepared positions count from the first row; the entries above it
    // and the rows after the prepared ones join them.
    QHash<QString, int> index = std::move(p.index);
    for (qsizetype j = 0; j < lead; ++j)
        index.insert(entries.at(j).id(), int(j - lead));
    for (qsizetype j = lead + prepared; j < entries.size(); ++j) {
        const QString id = entries.at(j).id();
        if (!index.contains(id))
            index.insert(id, int(j - lead));
    }
    m_indexByID = std::move(index);
    m_indexShift = int(lead);
    ChatListEntry::assign(m_entries, entries);
    findExpandedRows(0);
    m_heights.reset(std::move(heights));
    // The rows in view stay where they were on the screen.
    if (kept > 0)
        m_offset += m_heights.top(int(front)) - oldTop;
    return true;
}

void ChatListView::findExpandedRows(qsizetype from)
{
    while (!m_expandedRows.isEmpty() && m_expandedRows.last() >= from)
        m_expandedRows.removeLast();
    for (qsizetype i = from; i < m_entries.size(); ++i) {
        const ChatListEntry::Row *row = m_entries.at(i).asRow();
        if (row && !row->context.expandedIDs.isEmpty())
            m_expandedRows.append(i);
    }
}

bool ChatListView::preparedHeightsHold() const
{
    return m_environment && m_prepared.width == contentWidth() && m_prepared.typography == m_typographyKey;
}

void ChatListView::prepareHeights(const QList<ChatListEntry> &entries, qsizetype expected)
{
    if (!m_environment)
        return;
    PreparedRows &p = m_prepared;
    if (expected > 0 || !preparedHeightsHold()) {
        p = {};
        p.width = contentWidth();
        p.typography = m_typographyKey;
    }
    // Room for the whole change, reserved while little is in it (growing by
    // doubling would rehash thousands of rows in one of the later turns),
    // with the listed rows, which join the index when the change arrives.
    if (expected > 0) {
        p.entries.reserve(expected);
        p.heights.reserve(expected);
        p.index.reserve(expected + m_entries.size());
    }
    for (const ChatListEntry &entry : entries) {
        if (!entry.isRow())
            continue;
        const qsizetype position = p.entries.size();
        p.entries.append(entry);
        p.heights.append(computeHeight(entry));
        const QString id = entry.id();
        if (!p.index.contains(id))
            p.index.insert(id, int(position));
    }
}

double ChatListView::computeHeight(int row) const
{
    if (!m_environment || row < 0 || row >= m_entries.size())
        return kDefaultRowHeight;
    const ChatListEntry &entry = m_entries.at(row);
    if (const qsizetype position = preparedPosition(entry); position >= 0 && preparedHeightsHold()) {
        if (const double height = m_prepared.heights.at(position); height >= 0)
            return height;
    }
    return computeHeight(entry);
}

qsizetype ChatListView::preparedPosition(const ChatListEntry &entry) const
{
    if (m_prepared.entries.isEmpty())
        return -1;
    const auto found = m_prepared.index.constFind(entry.id());
    if (found == m_prepared.index.cend() || !m_prepared.entries.at(found.value()).isSharedWith(entry))
        return -1;
    return found.value();
}

} // namespace halvery
