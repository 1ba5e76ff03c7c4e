#pragma once

// Where the side-question threads of a board go: threads anchored to a block
// belong to it (and inside it to the row that covers their anchor line); the
// others are top threads, listed above the blocks.

#include "store/board/BoardRows.h"
#include "wire/board/BoardExtras.h"

#include <QtCore/QMap>

namespace halvery {

// The threads of one board block.
struct BlockThreads
{
    qint64 block = -1;
    QList<BoardThread> threads;

    bool operator==(const BlockThreads &) const = default;
};

namespace ThreadPlacement {

// The threads without an anchor or anchored outside 0 ..< blockCount, in order.
[[nodiscard]] QList<BoardThread> top(const QList<BoardThread> &threads, qint64 blockCount);
// Anchored threads by block index (unchecked), each list in the threads' order.
[[nodiscard]] QMap<qint64, QList<BoardThread>> byBlock(const QList<BoardThread> &threads);
// The threads anchored at `block` whose anchor line lies in `lines`.
[[nodiscard]] QList<BoardThread> under(qint64 block, BoardLineRange lines, const QList<BoardThread> &threads);
// The threads anchored at `block` that no passage row shows (their anchor line lies in
// none of `passageRows`): drawn at the end of the block, in order.
[[nodiscard]] QList<BoardThread> atBlockEnd(
    qint64 block, const QList<BoardLineRange> &passageRows, const QList<BoardThread> &threads);

} // namespace ThreadPlacement

// A thread card's title: its passage, else its first question with white
// space collapsed, else its title.
[[nodiscard]] QString threadCardTitle(const BoardThread &thread);

} // namespace halvery
