#pragma once

// Which changed board rows above and below the visible part of the list the
// user has not seen yet, and which changed lines just became seen. A row
// counts as seen when at least half of it is visible (or, taller than the
// view, when it fills at least half of the view); its lines are then
// remembered by their text and their occurrence among lines of that text,
// so they stay seen when lines above move, and an equal text elsewhere is not
// taken for them. One object per session, kept in the board registry.

#include "ui/chat/list/ChatListAnchor.h"
#include "ui/chat/list/ChatScroll.h"
#include "wire/board/BoardView.h"

#include <QtCore/QObject>
#include <QtCore/QSet>

#include <functional>
#include <optional>

namespace halvery {

class BoardUnseenArrows : public QObject
{
    Q_OBJECT
public:
    using FrameLookup = std::function<std::optional<ChatVisibleRow>(const QString &rowID)>;
    using BlockRowLookup = std::function<std::optional<QString>(qint64 blockIndex)>;

    using QObject::QObject;

    [[nodiscard]] const std::optional<QString> &aboveRowID() const { return m_above; }
    [[nodiscard]] const std::optional<QString> &belowRowID() const { return m_below; }
    // Called with the lines that just became seen, ascending.
    std::function<void(const QList<qint64> &lines)> onLinesSeen;

    void update(const std::optional<BoardView> &board, const std::optional<ChatScroll::Geometry> &viewport,
        FrameLookup frame, BlockRowLookup blockRowID);
    // Lines another view showed (the status row), by their line numbers on the current board.
    void markSeen(const QList<qint64> &lines);
    // The list row that shows a line, or none (the status line never has one).
    [[nodiscard]] static std::optional<QString> rowID(qint64 line, const BoardView &board, const BlockRowLookup &blockRowID);

Q_SIGNALS:
    void changed();

private:
    void recompute();
    void publish(const std::optional<QString> &above, const std::optional<QString> &below);
    // A line's identity: its text and its occurrence among lines of that text.
    [[nodiscard]] static QString seenKey(const QStringList &lines, qint64 line);

    std::optional<QString> m_above;
    std::optional<QString> m_below;
    QSet<QString> m_seen;
    std::optional<BoardView> m_board;
    std::optional<ChatScroll::Geometry> m_viewport;
    FrameLookup m_frame;
    BlockRowLookup m_blockRowID;
};

} // namespace halvery
