#pragma once

// Builds a session's chat table entries again after each change, sharing
// every entry the change cannot reach with the last build. A streamed change
// (an item appended, the last reply growing, a tool result arriving) touches
// the end of the chat: the rows from the first changed one on are built
// again, and of the rows before it only those the change reaches: replies
// whose turn cost, rewind target or action slot it moves, the last reply,
// and rows whose fold state or working look changed. Everything else is the
// same shared entry, so comparing and diffing the result costs one pointer
// comparison per row. The result always equals ChatListEntries::build of the
// same input.

#include "ui/chat/list/ChatListEntries.h"

#include <utility>

namespace halvery {

class ChatListEntryBuilder
{
public:
    // The complete list, changed in place from the first entry the change reaches: a
    // holder that keeps a list of its own can take the same tail (see
    // ChatListEntry::assign) without copying the rest. A caller that knows the first
    // `sameRows` rows are the very rows (the same lists) it gave the last build says so,
    // and they are not compared.
    const QList<ChatListEntry> &update(const QList<ChatRowModel> &rows, const QList<ChatItem> &queued,
        const std::optional<QString> &dividerRowID, const QSet<QString> &expanded, const QSet<QString> &fullResults,
        bool sessionIsWorking, bool showsTurnCost, bool turnOpen, bool isReadOnly,
        const std::optional<ShowEarlierModel> &earlier, qsizetype sameRows = 0);
    // The same list as a value (sharing the builder's until either changes).
    [[nodiscard]] QList<ChatListEntry> build(const QList<ChatRowModel> &rows, const QList<ChatItem> &queued,
        const std::optional<QString> &dividerRowID, const QSet<QString> &expanded, const QSet<QString> &fullResults,
        bool sessionIsWorking, bool showsTurnCost, bool turnOpen, bool isReadOnly,
        const std::optional<ShowEarlierModel> &earlier);
    // Forgets the last build: the next one builds every entry.
    void reset();

    // Row entries the last build made afresh (the others were shared).
    [[nodiscard]] qsizetype lastBuiltRows() const { return m_lastBuiltRows; }
    // The last build's complete list.
    [[nodiscard]] const QList<ChatListEntry> &entries() const { return m_entries; }
    // How many leading entries of the list no build changed since the last call: a copy
    // of the list taken then still shares them.
    [[nodiscard]] qsizetype takeKeptEntries() { return std::exchange(m_keptSinceTaken, m_entries.size()); }

private:
    // The first row whose entry the change can reach, and the earlier rows
    // it reaches one by one (fold state, the session working). Rows before it that
    // are equal to the held ones without being the same lists go to `rekeyed`.
    [[nodiscard]] qsizetype firstReachedRow(const QList<ChatRowModel> &rows, const ChatListEntries::RowFlags &flags,
        qsizetype sameRows, QList<qsizetype> &rebuilt, QList<qsizetype> &rekeyed) const;

    // Lists of this many rows or more keep a quarter of room to grow.
    static constexpr qsizetype kRoomFrom = 1024;

    // Which lists a row entry stands for: the grouping hands unchanged rows over
    // as they were, so most rows are known by these alone. The lists are those of
    // the last rows given (held in m_rowModels, so no address named here can be
    // reused for other contents), not those of the entry, which an equal entry of
    // an earlier build may have kept. Finding the first changed row reads one small
    // record per row instead of comparing items.
    struct RowKey
    {
        ChatRowModel::Kind kind = ChatRowModel::Kind::item;
        const void *id = nullptr;
        const void *items = nullptr;
        const void *children = nullptr;
        qsizetype idSize = 0;
        qsizetype itemCount = 0;
        qsizetype childCount = 0;
        bool operator==(const RowKey &) const = default;
        [[nodiscard]] static RowKey of(const ChatRowModel &row);
    };

    bool m_hasBuilt = false;
    QList<ChatListEntry> m_rowEntries; // one per row of the last build
    QList<RowKey> m_rowKeys; // one per row entry, of the row it was last given
    QList<ChatRowModel> m_rowModels; // those rows, holding the lists their keys name
    ChatListEntries::RowFlags m_flags;
    std::optional<ChatListEntry> m_earlier;
    std::optional<ChatListEntry> m_working;
    std::optional<ChatListEntry> m_divider;
    QList<ChatListEntry> m_queued;
    qsizetype m_lastBuiltRows = 0;
    // The last build's complete list (changed in place: a list someone else still
    // shares is copied once), whether it starts with the earlier-history entry, the
    // divider's row id and the rows it goes before.
    QList<ChatListEntry> m_entries;
    qsizetype m_keptSinceTaken = 0;
    qsizetype m_lead = 0;
    std::optional<QString> m_dividerID;
    QList<qsizetype> m_dividerRows;
};

} // namespace halvery
