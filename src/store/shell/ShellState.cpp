#include "store/shell/ShellState.h"

namespace halvery {

void ShellState::select(const std::optional<QString> &id, const std::optional<QString> &serverID)
{
    const std::optional<QString> server = id ? serverID : std::nullopt;
    if (m_selectedID == id && m_selectedServerID == server)
        return;
    m_selectedID = id;
    m_selectedServerID = server;
    Q_EMIT selectionChanged();
}

void ShellState::setIsNewSessionSheetUp(bool up)
{
    if (m_isNewSessionSheetUp == up)
        return;
    m_isNewSessionSheetUp = up;
    Q_EMIT changed();
}

void ShellState::setPendingOpen(const std::optional<QString> &id)
{
    if (m_pendingOpen == id)
        return;
    m_pendingOpen = id;
    Q_EMIT changed();
}

void ShellState::setPendingOpenServer(const std::optional<QString> &server)
{
    if (m_pendingOpenServer == server)
        return;
    m_pendingOpenServer = server;
    Q_EMIT changed();
}

void ShellState::requestComposerFocusOnOpen(const QString &id)
{
    if (m_pendingComposerFocus == id)
        return;
    m_pendingComposerFocus = id;
    Q_EMIT changed();
}

} // namespace halvery
