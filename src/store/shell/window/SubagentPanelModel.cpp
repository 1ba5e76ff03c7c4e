#include "store/shell/window/SubagentPanelModel.h"

namespace halvery {

bool SubagentPanelModel::focusStrip(const QString &sessionID, const QList<SubagentStripRow> &rows)
{
    if (rows.isEmpty())
        return false;
    setSessionID(sessionID);
    setStripOpen(true);
    const bool listed = m_focusedRowID && std::any_of(rows.begin(), rows.end(), [&](const SubagentStripRow &row) {
        return row.id == *m_focusedRowID;
    });
    if (!listed)
        setFocusedRowID(rows.first().id);
    setStripFocused(true);
    return true;
}

bool SubagentPanelModel::pressShortcut(const QString &sessionID, const QList<SubagentStripRow> &rows)
{
    if (m_isStripOpen && m_isStripFocused && m_sessionID == sessionID && !rows.isEmpty()) {
        setStripOpen(false);
        setStripFocused(false);
        return true;
    }
    focusStrip(sessionID, rows);
    return false;
}

void SubagentPanelModel::open(const QString &runID, const QString &sessionID)
{
    setSessionID(sessionID);
    setOpenRunID(runID);
}

} // namespace halvery
