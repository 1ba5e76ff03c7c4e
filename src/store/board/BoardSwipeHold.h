#pragma once

// Holds a session's board still while the user scrolls it, and follows a
// board element from one board to a later one by its text.

#include "wire/board/BoardView.h"
#include "wire/board/BoardTarget.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <optional>

namespace halvery {

class BoardSwipeHold : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts or nests a hold; a nested hold keeps the first board.
    void begin(const QString &id, const BoardView &board);
    // Ends one hold; the last one releases the board.
    void end(const QString &id);
    [[nodiscard]] std::optional<BoardView> heldBoard(const QString &id) const;

    // The target of the same element on `live`, or none when it is gone.
    [[nodiscard]] static std::optional<BoardTarget> resolve(
        const BoardTarget &target, const BoardView &frozen, const std::optional<BoardView> &live);

Q_SIGNALS:
    void changed();

private:
    struct Entry
    {
        BoardView board;
        int swipes = 1;
    };
    QHash<QString, Entry> m_entries;
};

} // namespace halvery
