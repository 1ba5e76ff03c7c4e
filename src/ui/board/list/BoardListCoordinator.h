#pragma once

// The per-session controller between the board's list entries and the table
// that shows them: keeps block rows' ids stable across edits, diffs each new
// entry array, holds updates back while the user scrolls, keeps the session's
// reading place through attaching, width changes and rows changing height
// above it, and lands find hits in the middle of the viewport once the row
// has said where the hit lies. GUI thread only.

#include "store/board/BoardListEntry.h"
#include "ui/chat/list/ChatListAnchor.h"
#include "ui/chat/list/ChatScroll.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <functional>
#include <optional>

namespace halvery {

class BoardListPlatformList;
class BoardRegistry;

class BoardListCoordinator final : public QObject
{
    Q_OBJECT
public:
    // Above this many (old blocks × new blocks) the rows are paired by equal
    // content in order instead of by a longest common subsequence.
    static constexpr qint64 kMaxMatchCells = 1'000'000;

    BoardListCoordinator(QString sessionID, BoardRegistry &registry, QObject *parent = nullptr);
    ~BoardListCoordinator() override;

    [[nodiscard]] const QString &sessionID() const { return m_sessionID; }
    [[nodiscard]] BoardListPlatformList *list() const { return m_list; }

    // ---------------------------------------------------------- pane side
    void update(const QList<BoardListEntry> &entries);
    // A find target; `blockLines` holds each block's first line, in board order.
    void landFind(const QString &anchor, const QList<qint64> &blockLines);
    // Scrolls the least distance that shows the row whole; false when it cannot.
    bool scrollToEntry(const QString &id);
    [[nodiscard]] std::optional<QString> rowID(qint64 blockIndex) const;
    [[nodiscard]] std::optional<QString> rowID(const QString &findAnchor, const QList<qint64> &blockLines) const;
    // Called with the viewport after every change that can move it.
    std::function<void(const ChatScroll::Geometry &)> onViewportChanged;
    // The board to hold still while the user scrolls; unset, no hold starts.
    std::function<std::optional<BoardView>()> liveBoard;

    // ---------------------------------------------------------- list side
    // The list binds itself; it calls detach() before it goes.
    void attach(BoardListPlatformList *list);
    void detach(BoardListPlatformList *list);
    void geometryChanged(const ChatScroll::Geometry &geometry);
    void userScrolling(bool isScrolling);
    void rowHeightsChanged(const QStringList &rowIDs);
    void findAnchorsReported(const QString &rowID);

    // ---------------------------------------------------------- state
    [[nodiscard]] const QList<BoardListEntry> &entries() const { return m_entries; }
    [[nodiscard]] const QList<BoardListEntry> &shownEntries() const { return m_shownEntries; }
    [[nodiscard]] bool isUserScrolling() const { return m_isUserScrolling; }
    [[nodiscard]] bool holdsBoard() const { return m_holdsBoard; }
    [[nodiscard]] bool isAttaching() const { return m_isAttaching; }
    [[nodiscard]] const ChatScroll::Geometry &lastGeometry() const { return m_lastGeometry; }
    // The row the pending find waits for, if any.
    [[nodiscard]] std::optional<QString> pendingFindRow() const;

Q_SIGNALS:
    void userScrollingChanged(bool isScrolling);

private:
    struct PendingFind
    {
        QString anchor;
        QString rowID;
        bool needsOffset = false;
        qint64 sequence = 0;
        bool rowScrollIssued = false;
    };

    [[nodiscard]] QList<BoardListEntry> assigningRowIDs(const QList<BoardListEntry> &entries);
    void apply(const QList<BoardListEntry> &entries);
    void restoreAnchor();
    void remapSavedAnchor(const QList<BoardListEntry> &old, const QList<BoardListEntry> &now);
    [[nodiscard]] std::optional<ChatListAnchor> captureAnchor(double visibleMinY) const;
    void applyPendingFind();
    void viewportChanged(const ChatScroll::Geometry &geometry);

    QString m_sessionID;
    QPointer<BoardRegistry> m_registry;
    BoardListPlatformList *m_list = nullptr;
    QList<BoardListEntry> m_entries;
    QList<BoardListEntry> m_shownEntries;
    qint64 m_freshRowSerial = 0;
    QSet<QString> m_usedBlockRowIDs;
    bool m_isUserScrolling = false;
    bool m_holdsBoard = false;
    bool m_awaitsAttachRestore = false;
    bool m_isAttaching = false;
    ChatScroll::Geometry m_lastGeometry;
    std::optional<PendingFind> m_pendingFind;
    qint64 m_lastFindSequence = 0;
};

namespace BoardBlockMatch {

// Pairs (new block, old block) of the longest common subsequence of two block
// lists by equal content; on a tie the old block is skipped first.
[[nodiscard]] QList<std::pair<qsizetype, qsizetype>> longestCommon(
    const QList<const BoardListEntry *> &old, const QList<const BoardListEntry *> &now);
// Pairs by equal content, each new block with the next unpaired old block
// after the last pair: linear, for block lists too large for the table.
[[nodiscard]] QList<std::pair<qsizetype, qsizetype>> inOrder(
    const QList<const BoardListEntry *> &old, const QList<const BoardListEntry *> &now);

} // namespace BoardBlockMatch

} // namespace halvery
