/*
 * Sorts threads by their anchor; each placement function walks the list once and copies the
 * matches in their order. For one block, under() called with each passage row and atBlockEnd()
 * called with the same rows together cover all its threads.
 */
#include "store/board/ThreadPlacement.h"

#include <algorithm>

namespace halvery {

QList<BoardThread> ThreadPlacement::top(const QList<BoardThread> &threads, qint64 blockCount)
{
    QList<BoardThread> out;
    for (const BoardThread &thread : threads) {
        // With 3 blocks an anchor at 2 stays with its block and one at 3 goes to the top; with no
        // blocks every thread does.
        if (!thread.anchor || thread.anchor->block < 0 || thread.anchor->block >= blockCount)
            out.append(thread);
    }
    return out;
}

QMap<qint64, QList<BoardThread>> ThreadPlacement::byBlock(const QList<BoardThread> &threads)
{
    QMap<qint64, QList<BoardThread>> out;
    for (const BoardThread &thread : threads) {
        // An index outside the board becomes a key as well, and top() lists the same thread, so
        // walking all keys could show it twice.
        if (thread.anchor)
            out[thread.anchor->block].append(thread);
    }
    return out;
}

QList<BoardThread> ThreadPlacement::under(qint64 block, BoardLineRange lines, const QList<BoardThread> &threads)
{
    QList<BoardThread> out;
    for (const BoardThread &thread : threads) {
        if (thread.anchor && thread.anchor->block == block && lines.contains(thread.anchor->line))
            out.append(thread);
    }
    return out;
}

QList<BoardThread> ThreadPlacement::atBlockEnd(
    qint64 block, const QList<BoardLineRange> &passageRows, const QList<BoardThread> &threads)
{
    QList<BoardThread> out;
    for (const BoardThread &thread : threads) {
        if (!thread.anchor || thread.anchor->block != block)
            continue;
        const qint64 line = thread.anchor->line;
        // True for an empty list, so a block without passage rows gets all its threads here.
        if (std::none_of(passageRows.begin(), passageRows.end(),
                [line](const BoardLineRange &range) { return range.contains(line); }))
            out.append(thread);
    }
    return out;
}

QString threadCardTitle(const BoardThread &thread)
{
    if (thread.passage && !thread.passage->isEmpty())
        return *thread.passage;
    if (!thread.answers.isEmpty()) {
        const QString question = thread.answers.first().question.simplified();
        if (!question.isEmpty())
            return question;
    }
    return thread.title;
}

} // namespace halvery
