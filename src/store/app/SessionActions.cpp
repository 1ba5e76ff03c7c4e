/*
 * Works out which sessions the app's commands act on, and runs those commands against a store and
 * a window. Numbered selection and single archiving start from the rows the sidebar shows, so
 * folds and the title query affect them. Commands that change a session first check that it has
 * not ended or is not already in the wanted state. Archiving suspends while the store answers, so
 * it holds guarded pointers and tests them again afterwards.
 */
#include "store/app/SessionActions.h"

#include "net/Clock.h"
#include "net/text/HiddenMarks.h"
#include "store/app/AppStore.h"
#include "store/app/SessionRowTitle.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/session/SessionCopyItem.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "store/shell/window/SidebarPaging.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "store/sidebar/SessionBatchActions.h"
#include "store/sidebar/SidebarCollapse.h"
#include "store/sidebar/SidebarFoldStore.h"
#include "store/sidebar/SidebarLayout.h"
#include "store/sidebar/SidebarRows.h"

#include <QtCore/QHash>
#include <QtCore/QTimer>

#include <algorithm>

namespace halvery {

namespace SessionActions {

namespace {

// The fold set the sidebar reads for the store's server (none for a store
// outside every hub, as in tests of a lone store).
struct Folds
{
    QSet<QString> keys;
    bool isServerCollapsed = false;
};

// The store is matched by address among the connections of each live hub. The fold keys also
// depend on whether its connection is the hub's first.
Folds sidebarFolds(const AppStore &store)
{
    for (const ServerHub *hub : ServerHub::liveHubs()) {
        const QList<ServerConnection *> connections = hub->connections();
        for (qsizetype i = 0; i < connections.size(); ++i) {
            if (&connections[i]->store() != &store)
                continue;
            const SidebarFoldStore &folds = hub->sidebarFolds();
            return { folds.keys(store.entryID(), i == 0), folds.contains(SidebarCollapse::kServer + store.entryID()) };
        }
    }
    return {};
}

} // namespace

// A given query replaces the window's own, even when it is empty; only nullopt falls back to the
// window. A collapsed server shows no rows, so the list is empty whatever the query matches.
QStringList sidebarVisibleSessionIDs(
    const AppStore &store, const ShellState &window, const std::optional<QString> &query)
{
    const Folds folds = sidebarFolds(store);
    if (folds.isServerCollapsed)
        return {};
    const SidebarLayout layout(store.sessions(), query ? *query : window.sidebarTitleQuery(), store.sidebarOrder(),
        store.routines(), store.clock().nowMs());
    // The rows the window shows: its folds, and each paged list as far as it
    // was opened.
    QStringList ids;
    const QList<SidebarItem> items = SidebarRows::allItems(
        layout, folds.keys, window.selectedID(), window.sidebarPaging().shown(store.entryID()), false);
    for (const SidebarItem &item : items) {
        if (const auto *row = item.as<SidebarItem::Session>())
            ids.append(row->session->id);
    }
    return ids;
}

QStringList liveSidebarSessionIDs(const AppStore &store, const ShellState &window, const std::optional<QString> &query)
{
    QStringList ids = sidebarVisibleSessionIDs(store, window, query);
    // An id the store no longer knows is kept, since only a session that is found can fail the
    // test.
    ids.removeIf([&](const QString &id) {
        const std::optional<SessionInfo> s = store.session(id);
        return s && !isLiveForNumbering(*s);
    });
    return ids;
}

// Nine means the last row however many there are. With three ids, 3 and 9 both give the third,
// while 4 gives none.
std::optional<QString> numberedSessionID(int number, const QStringList &ids)
{
    if (number == 9)
        return ids.isEmpty() ? std::nullopt : std::optional<QString>(ids.last());
    if (number >= 1 && number <= 8 && number <= ids.size())
        return ids[number - 1];
    return std::nullopt;
}

// Goes through the recent ids twice, first for a session in the same folder as the archived one,
// then for one in any folder. With recent ids A (other folder) and B (same folder), B wins
// although A comes first. The neighbour is used only when both passes find nothing.
std::optional<QString> archiveSelectionTarget(const SessionInfo &archiving, const QStringList &recent,
    const QList<SessionInfo> &sessions, const QSet<QString> &skipping, const std::optional<QString> &neighbour)
{
    // The pointers refer into `sessions`, which must stay unchanged while the map is used.
    QHash<QString, const SessionInfo *> byID;
    for (const SessionInfo &s : sessions)
        byID.insert(s.id, &s);
    for (const bool sameFolder : { true, false }) {
        for (const QString &id : recent) {
            const SessionInfo *s = byID.value(id);
            if (id == archiving.id || skipping.contains(id) || !s || !isLiveForSelection(*s))
                continue;
            if (!sameFolder || s->cwd == archiving.cwd)
                return id;
        }
    }
    return neighbour;
}

// Steps default, acceptEdits, plan. Nullopt after plan tells the caller that the next step is
// bypass, which is not to be set directly; every other mode goes back to default.
std::optional<PermissionMode> nextPermissionMode(PermissionMode mode)
{
    switch (mode) {
    case PermissionMode::default_:
        return PermissionMode::acceptEdits;
    case PermissionMode::acceptEdits:
        return PermissionMode::plan;
    case PermissionMode::plan:
        return std::nullopt;
    case PermissionMode::bypassPermissions:
    case PermissionMode::dontAsk:
    case PermissionMode::auto_:
    case PermissionMode::unknown:
        return PermissionMode::default_;
    }
    return PermissionMode::default_;
}

void cyclePermissionMode(const std::optional<SessionInfo> &session, AppStore &store, ShellState &window)
{
    if (!session || isEnded(*session) || store.isReadOnly())
        return;
    if (const std::optional<PermissionMode> next = nextPermissionMode(session->permissionMode))
        store.setPermissionMode(session->id, *next);
    else
        window.setBypassCandidate(*session);
}

std::optional<SessionInfo> selectedSession(const AppStore &store, const ShellState &window)
{
    if (!window.selectedID())
        return std::nullopt;
    return store.session(window.selectedID());
}

// Archiving and unarchiving both need a session that has not ended, while deleting needs one that
// is archived or ended. An archived session that has ended can therefore be deleted but not
// unarchived.
MenuState menuState(bool writable, const std::optional<SessionInfo> &selected)
{
    MenuState state;
    if (!selected)
        return state;
    const bool ended = isEnded(*selected);
    const bool archived = isArchived(*selected);
    state.canDelete = writable && (archived || ended);
    state.canArchive = writable && !archived && !ended;
    state.canUnarchive = writable && archived && !ended;
    state.canInterrupt = writable && selected->status == SessionStatus::working;
    state.canCyclePermission = writable && !ended;
    state.canToggleBoard = writable && !ended;
    return state;
}

QList<SessionInfo> menuTargets(BatchEntry entry, const AppStore &store, const ShellState &window)
{
    using K = SessionMenuEntry::Kind;
    K kind = K::remove;
    if (entry == BatchEntry::archive)
        kind = K::archive;
    else if (entry == BatchEntry::unarchive)
        kind = K::unarchive;
    const SessionMenuEntry menuEntry = SessionMenuEntry::of(kind);
    // The batch may mix states, so the filter below drops the sessions the entry cannot apply to.
    // Archiving three of which one is already archived leaves two targets.
    QList<SessionInfo> targets = halvery::batchTargets(menuEntry, store, window, selectedSession(store, window));
    targets.removeIf([entry](const SessionInfo &s) {
        switch (entry) {
        case BatchEntry::archive:
            return isArchived(s) || isEnded(s);
        case BatchEntry::unarchive:
            return !isArchived(s) || isEnded(s);
        case BatchEntry::remove:
            return !isArchived(s) && !isEnded(s);
        }
        return true;
    });
    return targets;
}

void focusComposer(const QString &sessionID, AppStore &store)
{
    // After the current event, so that the selection change has reached the views.
    QPointer<AppStore> guard(&store);
    // The session's state is looked up when the timer fires, not now. With the store as context,
    // the call is dropped if the store is destroyed first.
    QTimer::singleShot(0, &store, [guard, sessionID] {
        if (guard)
            guard->state(sessionID).incrementEditorFocusRequest();
    });
}

void toggleSubagentStripFocus(AppStore &store, ShellState &window)
{
    const std::optional<QString> id = window.selectedID();
    if (!id)
        return;
    const SubagentStripContent content = SubagentStrip::content(store, *id, store.clock().nowMs());
    if (window.subagents().pressShortcut(*id, content))
        focusComposer(*id, store);
}

bool selectNumbered(int number, AppStore &store, ShellState &window)
{
    const std::optional<QString> id = numberedSessionID(number, liveSidebarSessionIDs(store, window));
    if (!id)
        return false;
    // Pressing the number of the session already selected skips the selection but still moves the
    // focus.
    if (window.selectedID() != id)
        store.select(*id, window);
    focusComposer(*id, store);
    return true;
}

bool renameSelectedSession(AppStore &store, ShellState &window)
{
    const std::optional<SessionInfo> s = selectedSession(store, window);
    if (!s || isEnded(*s) || store.isReadOnly())
        return false;
    // The field shows what a rename sends: the title without the characters
    // that would read otherwise than they are.
    const QString title = HiddenMarks::withoutHidden(SessionRowTitle::displayTitle(*s));
    // The placeholder title is not a name to edit, so the field starts empty for it.
    window.setRenameText(title == QLatin1String("New session") ? QString() : title);
    window.setRenamingSessionID(s->id);
    return true;
}

bool generateSelectedSessionName(AppStore &store, ShellState &window)
{
    const std::optional<SessionInfo> s = selectedSession(store, window);
    if (!s || isEnded(*s) || store.isReadOnly())
        return false;
    store.generateSessionName(*s);
    return true;
}

std::optional<QString> selectedSessionRef(AppStore &store, const ShellState &window)
{
    const std::optional<SessionInfo> s = selectedSession(store, window);
    if (!s)
        return std::nullopt;
    // What the sidebar's copy entry copies: the @"…" mention form of the
    // session's reference (or of its board's). A reference with no mention
    // form has no entry and copies nothing.
    return SessionCopyItem::copyText(SessionCopyItem::items(store, *s), QStringLiteral("session-ref"));
}

// A session that is not archived is archived at once, together with its batch. An archived one is
// only put forward as a candidate for removal; nothing is deleted here. False means there was
// nothing to act on.
bool archiveOrDeleteSelectedSession(AppStore &store, ShellState &window)
{
    const std::optional<SessionInfo> s = selectedSession(store, window);
    if (!s)
        return false;
    if (!isArchived(*s)) {
        if (isEnded(*s))
            return false;
        QList<SessionInfo> targets = menuTargets(BatchEntry::archive, store, window);
        if (targets.isEmpty())
            return false;
        // The task is not awaited, so true says that archiving was requested, not that it
        // succeeded.
        SessionActions::archiveSessions(std::move(targets), &store, &window);
        return true;
    }
    const QList<SessionInfo> targets = menuTargets(BatchEntry::remove, store, window);
    if (targets.isEmpty())
        return false;
    window.setRemoveCandidates(targets);
    return true;
}

QCoro::Task<void> archiveSessions(QList<SessionInfo> targets, QPointer<AppStore> store, QPointer<ShellState> window)
{
    // The qualifier picks the function of the outer namespace; the bare name would also find this
    // one.
    return halvery::archiveSessions(std::move(targets), std::move(store), std::move(window));
}

// Moves the selection before the store is asked, then puts it back if the session was not
// archived. The arguments are taken by value because the coroutine outlives the call that started
// it.
QCoro::Task<void> archiveSessionFromApp(
    SessionInfo session, QPointer<AppStore> store, QPointer<ShellState> window, bool movesSelection)
{
    if (!store || !window || SessionBatchInFlight::contains(*store, session.id))
        co_return;
    // The neighbour has to be found before anything changes, while the session still has its row.
    // With rows A, B and C, archiving B gives C and archiving C gives B; a lone row has no
    // neighbour.
    QStringList visible = sidebarVisibleSessionIDs(*store, *window);
    visible.removeIf([&](const QString &id) {
        const std::optional<SessionInfo> s = store->session(id);
        return s && isArchived(*s);
    });
    std::optional<QString> neighbour;
    if (const qsizetype i = visible.indexOf(session.id); i >= 0) {
        if (i + 1 < visible.size())
            neighbour = visible[i + 1];
        else if (i > 0)
            neighbour = visible[i - 1];
    }
    const QSet<QString> skipping = store->windows().shownSessionIDs(store->entryID(), window.data());
    // Without movesSelection the target stays empty, so a window showing this session is given an
    // empty selection.
    const std::optional<QString> target = movesSelection
        ? archiveSelectionTarget(session, store->recentSelection(), store->sessions(), skipping, neighbour)
        : std::nullopt;
    bool moved = false;
    if (window->selectedID() == session.id) {
        store->select(target, *window);
        moved = true;
    }
    QStringList one;
    one.append(session.id);
    // Claimed before the first suspension, so a second call for the same session returns at the
    // top while this one waits.
    SessionBatchInFlight::claim(*store, { session });
    QCoro::Task<QStringList> archiving = store->archiveSessions(one);
    const QStringList archivedIDs = co_await std::move(archiving);
    // Released before the checks below, so the claim also ends when the window has gone or the
    // selection never moved.
    SessionBatchInFlight::release(store, { session });
    if (!store || !window || !moved)
        co_return;
    if (archivedIDs.contains(session.id)) {
        if (target)
            focusComposer(*target, *store);
    } else if (window->selectedID() == target) {
        // Reached only if the window still shows the target; a selection made during the wait is
        // left as it is.
        store->select(session.id, *window);
        focusComposer(session.id, *store);
    }
}

// Each request finishes before the next starts. The store can go away during any wait, so it is
// tested before each id, and the remaining ids are then given up.
QCoro::Task<void> unarchiveSessions(QStringList ids, QPointer<AppStore> store)
{
    for (const QString &id : ids) {
        if (!store)
            co_return;
        co_await store->unarchive(id);
    }
}

namespace FontSize {

// Zero or less counts as no stored size, so stepping starts from the default.
double base(double stored)
{
    return stored > 0 ? stored : kDefault;
}

double increased(double stored)
{
    // The clamp follows the step, so at kMax a further increase changes nothing.
    return std::clamp(base(stored) + 1, kMin, kMax);
}

double decreased(double stored)
{
    return std::clamp(base(stored) - 1, kMin, kMax);
}

} // namespace FontSize

} // namespace SessionActions

} // namespace halvery
