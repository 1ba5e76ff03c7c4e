// A window's pane choice, the fitting rule for two panes and a run panel,
// and back/forward navigation over the sessions it showed.

#include "store/shell/ShellState.h"

#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/shell/window/SubagentPanelModel.h"

namespace halvery {

namespace {

constexpr double kRunPanelWidth = 470;
constexpr double kRunPanelMinimum = 320;
constexpr double kSessionColumnMinimum = 340;
constexpr double kDivider = 1;
constexpr double kBothPanesMinimum = 600;

bool sessionExists(const ServerHub &hub, const SessionKey &key)
{
    const ServerConnection *connection = hub.connection(key.server);
    return connection && connection->store().session(key.session).has_value();
}

} // namespace

PaneChoice ShellState::paneChoice() const
{
    return m_paneModes->choice(m_selectedID);
}

void ShellState::setPaneChoice(const PaneChoice &choice)
{
    m_paneModes->choose(choice, m_selectedID);
    if (const std::optional<SessionKey> key = selectedKey())
        recordHistory(*key, choice);
}

void ShellState::togglePane()
{
    const PaneChoice current = paneChoice();
    setPaneChoice(current.choosing(current.single == PaneMode::chat ? PaneMode::board : PaneMode::chat));
}

PaneMode ShellState::shownPaneMode() const
{
    if (m_isBoardOff)
        return PaneMode::chat;
    const PaneChoice choice = paneChoice();
    if (choice.isSplit && fitsBothPanes())
        return PaneMode::both;
    return choice.single;
}

double ShellState::runPanelColumnWidth() const
{
    return runPanelColumn(!m_isBoardOff && paneChoice().isSplit);
}

double ShellState::runPanelColumn(bool besideBothPanes) const
{
    if (!m_subagents->openRunID())
        return 0;
    if (m_detailWidth <= 0)
        return kRunPanelWidth + kDivider;
    // Beside chat and board side by side, the session column keeps room for
    // both: a panel without a column of its own then floats over the panes
    // rather than drop the chat (at 1180 points of window the column took
    // what the chat needed and left the board alone).
    const bool keepsBothPanes = besideBothPanes && !m_isWindowNarrow && m_detailWidth >= kBothPanesMinimum;
    const double kept = keepsBothPanes ? kBothPanesMinimum : kSessionColumnMinimum;
    const double room = m_detailWidth - kept - kDivider;
    if (room >= kRunPanelWidth)
        return kRunPanelWidth + kDivider;
    if (room >= kRunPanelMinimum)
        return room + kDivider;
    return 0;
}

bool ShellState::fitsBothPanes() const
{
    // Beside both panes the run panel narrows or floats: it takes nothing
    // they need, so an open run never keeps the split from being chosen.
    const double available = m_detailWidth > 0 ? m_detailWidth - runPanelColumn(true) : 0;
    if (available <= 0)
        return true;
    return available >= kBothPanesMinimum && !m_isWindowNarrow;
}

bool ShellState::canNavigate(NavigationDirection direction, const ServerHub &hub) const
{
    return m_history.canStep(direction, [&hub](const SessionKey &key) { return sessionExists(hub, key); });
}

void ShellState::navigate(NavigationDirection direction, ServerHub &hub)
{
    const std::optional<NavigationEntry> entry
        = m_history.step(direction, [&hub](const SessionKey &key) { return sessionExists(hub, key); });
    if (!entry)
        return;
    ServerConnection *connection = hub.connection(entry->key.server);
    if (!connection)
        return;
    m_history.isRestoring = true;
    ShellState *shown = connection->store().select(entry->key.session, *this);
    if (shown)
        shown->setPaneChoice(shown->paneChoice().choosing(entry->pane));
    m_history.isRestoring = false;
}

} // namespace halvery
