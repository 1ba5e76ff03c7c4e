#include "ui/board/cards/SeenReporter.h"

#include "store/app/AppStore.h"
#include "ui/board/list/BoardUnseenArrows.h"

namespace halvery {

bool SeenReporter::report(const QList<qint64> &lines, const BoardDrawContext &draw, AppStore &store, BoardUnseenArrows &arrows)
{
    if (m_lines == lines && m_updatedAt == draw.updatedAt)
        return false;
    m_lines = lines;
    m_updatedAt = draw.updatedAt;
    if (lines.isEmpty())
        return false;
    store.boardLinesSeen(draw.id, lines);
    // The arrows keep their own record of seen texts; lines outside the board add none.
    arrows.markSeen(lines);
    return true;
}

} // namespace halvery
