// A window's shell state: construction, the per-window models and the
// selection of a session or a routine.

#include "store/shell/ShellState.h"

#include "store/shell/window/BoardKeyboardFocus.h"
#include "store/shell/window/CompactSheetModel.h"
#include "store/shell/window/FindBarState.h"
#include "store/shell/window/PicksTrayModel.h"
#include "store/shell/window/SessionBadgeHold.h"
#include "store/shell/window/SessionBarsState.h"
#include "store/shell/window/SessionSearchModel.h"
#include "store/shell/window/SidebarPaging.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "store/shell/window/VimKeysState.h"

namespace halvery {

ShellState::ShellState(QObject *parent)
    : ShellState(nullptr, kTitleSearchDebounceMs, nullptr, parent)
{
}

// Members are built in the order the header declares them, so `m_clock` already holds the resolved
// clock when the session search and the badge hold receive it. The pane memory is a plain pointer
// that this class never deletes; it has to outlive the window's state.
ShellState::ShellState(PaneModeMemory *paneModes, qint64 titleSearchDebounceMs, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_paneModes(paneModes ? paneModes : &PaneModeMemory::forApp())
    , m_titleSearchDebounceMs(titleSearchDebounceMs)
    , m_clock(clock ? clock : &Clock::system())
    , m_find(std::make_unique<FindBarState>(this))
    , m_vim(std::make_unique<VimKeysState>())
    , m_sessionSearch(std::make_unique<SessionSearchModel>(kSessionSearchDebounceMs, m_clock))
    , m_sidebarPaging(std::make_unique<SidebarPaging>())
    , m_sessionBadges(std::make_unique<SessionBadgeHold>(kBadgeDelayMs, m_clock))
    , m_subagents(std::make_unique<SubagentPanelModel>())
    , m_picksTray(std::make_unique<PicksTrayModel>())
    , m_boardKeys(std::make_unique<BoardKeyboardFocus>())
    , m_bars(std::make_unique<SessionBarsState>())
{
}

// Defined here because destroying the `unique_ptr` members needs the complete model types, which
// the header only forward-declares.
ShellState::~ShellState()
{
    m_titleSearchTask.cancel();
}

// ---------------------------------------------------------------- selection

std::optional<SessionKey> ShellState::selectedKey() const
{
    if (!m_selectedID)
        return std::nullopt;
    // With id "a", no selected server and default "s1", the key is s1/a. A new default server can
    // therefore change the key without `selectionChanged`.
    const std::optional<QString> server = m_selectedServerID ? m_selectedServerID : m_defaultServerID;
    if (!server)
        return std::nullopt;
    return SessionKey { *server, *m_selectedID };
}

void ShellState::setSelectedID(const std::optional<QString> &id)
{
    if (m_selectedID == id)
        return;
    m_selectedID = id;
    // A newly shown session keeps the pane choice that applies to it now.
    m_paneModes->pin(id);
    // A composer focus request survives only for the session now shown; clearing the selection
    // drops it too. This precedes the `selectedID` notice, so its followers find no stale request.
    if (m_pendingComposerFocus && m_pendingComposerFocus != id) {
        m_pendingComposerFocus.reset();
        Q_EMIT changed(Field::pendingComposerFocus);
    }
    Q_EMIT changed(Field::selectedID);
}

void ShellState::setShownRoutine(const std::optional<RoutineKey> &key)
{
    if (m_shownRoutine == key)
        return;
    m_shownRoutine = key;
    // Emptied before `shownRoutine` is announced, so its followers don't meet the previous
    // routine's sheet model.
    setRoutineSheetModel({});
    Q_EMIT changed(Field::shownRoutine);
}

void ShellState::select(const std::optional<QString> &id, const std::optional<QString> &serverID)
{
    const std::optional<QString> oldID = m_selectedID;
    const std::optional<QString> oldServer = m_selectedServerID;
    // Clearing leaves a shown routine in place; only showing a session hides it.
    if (!id) {
        setSelectedID(std::nullopt);
        assign(m_selectedServerID, std::optional<QString>(), Field::selectedServerID);
    } else {
        // The server goes with the id before either change is told: whoever
        // follows the id reads the pair whole, and never looks a session of
        // another server up in the previous server's store.
        const bool serverChanged = m_selectedServerID != serverID;
        m_selectedServerID = serverID;
        setSelectedID(id);
        if (serverChanged)
            Q_EMIT changed(Field::selectedServerID);
        setShownRoutine(std::nullopt);
    }
    const std::optional<SessionKey> key = selectedKey();
    // `collapse` edits the field directly, bypassing `assign`, so the notice below goes out even
    // when the selection is the same.
    m_sessionSelection.collapse(key);
    Q_EMIT changed(Field::sessionSelection);
    if (key)
        recordHistory(*key, m_paneModes->choice(key->session));
    // Compares the stored fields, not the resolved key: going from no server to the default
    // server's explicit id counts as a change.
    if (oldID != m_selectedID || oldServer != m_selectedServerID)
        Q_EMIT selectionChanged();
}

void ShellState::selectRoutine(const std::optional<RoutineKey> &key)
{
    setShownRoutine(key);
    if (!key)
        return;
    // Read before the fields are cleared; moving from one routine to another with no session
    // selected emits no `selectionChanged`.
    const bool had = m_selectedID || m_selectedServerID;
    setSelectedID(std::nullopt);
    assign(m_selectedServerID, std::optional<QString>(), Field::selectedServerID);
    // The routine is the one row shown selected: the sessions picked before go.
    setSessionSelection({});
    if (had)
        Q_EMIT selectionChanged();
}

QList<SessionKey> ShellState::pickedKeys() const
{
    if (m_isSelectingSessions)
        return m_sessionSelection.keys();
    const std::optional<SessionKey> key = selectedKey();
    if (!key)
        return {};
    // The multi-selection counts only if it contains the shown session: with a and b picked,
    // showing b gives both, showing c gives c alone.
    if (m_sessionSelection.server == key->server && m_sessionSelection.ids.contains(key->session))
        return m_sessionSelection.keys();
    return { *key };
}

void ShellState::recordHistory(const SessionKey &key, const PaneChoice &choice)
{
    // A split choice is recorded as `both`, whatever its `single` pane; an unsplit chat choice is
    // recorded as `chat`.
    m_history.record({ key, choice.isSplit ? PaneMode::both : choice.single });
}

void ShellState::bump(qint64 &counter, Field field)
{
    // Each request yields a new value, so repeated requests stay distinguishable to whoever
    // remembers the last one handled.
    ++counter;
    Q_EMIT changed(field);
}

} // namespace halvery
