/*
 * Keeps one process-wide set of session ids and emits changed when a different set is assigned.
 */
#include "store/board/BoardEditMode.h"

namespace halvery {

BoardEditMode &BoardEditMode::shared()
{
    static BoardEditMode *mode = new BoardEditMode; // lives for the process
    return *mode;
}

void BoardEditMode::setEditingIDs(const QSet<QString> &ids)
{
    if (ids == m_editingIDs)
        return;
    m_editingIDs = ids;
    // Emitted after the assignment, so a slot that reads editingIDs sees the new set.
    Q_EMIT changed();
}

} // namespace halvery
