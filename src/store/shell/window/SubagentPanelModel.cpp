#include "store/shell/window/SubagentPanelModel.h"

namespace halvery {

namespace {

// The first row of the strip: the first listed entry, else the first earlier
// row or script, else the heading.
QString firstRowID(const SubagentStripContent &content)
{
    if (!content.listed().isEmpty())
        return content.listed().first().id();
    if (!content.earlier().isEmpty())
        return content.earlier().first().id;
    if (!content.earlierScripts().isEmpty())
        return content.earlierScripts().first().id();
    return QStringLiteral("heading");
}

} // namespace

bool SubagentPanelModel::focusStrip(const QString &sessionID, const SubagentStripContent &content)
{
    setSessionID(sessionID);
    if (content.isEmpty())
        return false;
    setStripOpen(true);
    setStripFocused(true);
    const bool earlierOpen = content.listed().isEmpty();
    const QStringList reachable = content.navigableIDs(
        earlierOpen, [](const WorkflowGroup &, const WorkflowPhaseRow &phase) { return phase.isCurrent; },
        [](const WorkflowGroup &group) { return group.state == WorkflowRunState::running; },
        [&content](const QString &rowID) { return content.agentOpensByDefault(rowID); });
    if (m_openRunID && reachable.contains(*m_openRunID))
        setFocusedRowID(m_openRunID);
    else
        setFocusedRowID(firstRowID(content));
    return true;
}

bool SubagentPanelModel::pressShortcut(const QString &sessionID, const SubagentStripContent &content)
{
    if (m_isStripOpen && m_isStripFocused && m_sessionID == sessionID && !content.isEmpty()) {
        setStripOpen(false);
        setStripFocused(false);
        return true;
    }
    focusStrip(sessionID, content);
    return false;
}

void SubagentPanelModel::open(const QString &runID, const QString &sessionID)
{
    setSessionID(sessionID);
    setOpenRunID(runID);
}

} // namespace halvery
