#pragma once

// The board as shown while deletes are on their way to the server: a
// working copy of one board on which elements are hidden. Hiding blanks
// lines and never removes them, so every line number of the board (and of
// the other pending deletes) keeps pointing at the same line.

#include "store/board/BoardRows.h"
#include "wire/board/BoardView.h"
#include "wire/board/BoardTarget.h"
#include "store/session/SessionStateTypes.h"

#include <optional>

namespace halvery {

struct BoardHider
{
    using LineRange = BoardLineRange;
    enum class LineSegmentKind { run, media };

    explicit BoardHider(const BoardView &board);

    BoardView board;
    QStringList lines;
    QList<BoardBlock> blocks;
    QList<TodoItem> todos;
    std::optional<QString> progress;
    QList<qint64> changedLines;

    // The board with the hider's edits.
    [[nodiscard]] BoardView result() const;

    // Hides the element `target` names; a target that matches nothing
    // leaves the board as it is.
    void hide(const BoardTarget &target);

    void blank(LineRange range);
    void hideBlock(qint64 index);
    void hideSection(qint64 block, qint64 segment);
    void hideTodo(qint64 line);
    void hideLineElement(LineSegmentKind kind, qint64 line);
    void hideCopy(qint64 line);
    void blankCopy(qint64 from);
    void hideProgress();
    void hideItem(qint64 line);
    void hideParagraph(qint64 line);
    void hideList(qint64 line);
    void hideNestedSection(qint64 line);

    // `server` with every pending delete hidden, in order, each on the
    // result of the ones before it.
    [[nodiscard]] static BoardView hidingPendingDeletes(
        const BoardView &server, const QList<BoardPendingDelete> &pending);
};

} // namespace halvery
