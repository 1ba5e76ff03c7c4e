#pragma once

// What the menus, the shortcuts and the quick-open palette do to a window's
// selected session. Every function takes the store and the window it acts on
// and resolves nothing itself; a refusal is silent (false, nothing, or no
// change), so a key handler can let the key press through and a menu keep
// its item disabled. GUI thread only.

#include "wire/session/SessionInfo.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace halvery {

class AppStore;
class ShellState;

namespace SessionActions {

[[nodiscard]] inline bool isEnded(const SessionInfo &s)
{
    return s.status == SessionStatus::ended;
}
[[nodiscard]] inline bool isArchived(const SessionInfo &s)
{
    return s.archivedAt.has_value();
}
// Numbered sessions: neither ended, finished nor archived.
[[nodiscard]] inline bool isLiveForNumbering(const SessionInfo &s)
{
    return !isEnded(s) && !s.finishedAt && !s.archivedAt;
}
// A session the selection may move to after an archive.
[[nodiscard]] inline bool isLiveForSelection(const SessionInfo &s)
{
    return !isEnded(s) && !s.archivedAt;
}

// The ids of the sidebar's session rows in display order, as the window's
// sidebar lays them out: folders in their manual order, the stored folds
// (folders, routines, archived lists), paged lists as far as the window
// opened them, narrowed by the title query (the window's when `query` is
// none); the window's selected id stays even inside a fold. None while the
// store's server is folded.
[[nodiscard]] QStringList sidebarVisibleSessionIDs(
    const AppStore &store, const ShellState &window, const std::optional<QString> &query = std::nullopt);
// The same, live sessions only (ids the store does not know stay).
[[nodiscard]] QStringList liveSidebarSessionIDs(
    const AppStore &store, const ShellState &window, const std::optional<QString> &query = std::nullopt);
// 1 to 8: that place in the list; 9: the last; anything else: none.
[[nodiscard]] std::optional<QString> numberedSessionID(int number, const QStringList &ids);

// The session to select after archiving `archiving`: the most recently
// selected live session of the same folder, else of any folder (skipping the
// archived one, unknown ids and `skipping`), else the neighbour.
[[nodiscard]] std::optional<QString> archiveSelectionTarget(const SessionInfo &archiving, const QStringList &recent,
    const QList<SessionInfo> &sessions, const QSet<QString> &skipping, const std::optional<QString> &neighbour);

// The mode after `mode` in the cycle; none for plan, whose next step
// (bypassing permissions) asks first.
[[nodiscard]] std::optional<PermissionMode> nextPermissionMode(PermissionMode mode);
// Steps the session's mode, or asks the window to confirm bypassing.
// Nothing for no session, an ended one or a read-only store.
void cyclePermissionMode(const std::optional<SessionInfo> &session, AppStore &store, ShellState &window);

// The selected session (none without a selection or an unknown id).
[[nodiscard]] std::optional<SessionInfo> selectedSession(const AppStore &store, const ShellState &window);

// Which session items of the menu are enabled for the store's selection.
struct MenuState
{
    bool canDelete = false;
    bool canArchive = false;
    bool canUnarchive = false;
    bool canInterrupt = false;
    bool canCyclePermission = false;
    bool canToggleBoard = false;
    bool operator==(const MenuState &) const = default;
};
[[nodiscard]] MenuState menuState(bool writable, const std::optional<SessionInfo> &selected);

// What a menu-bar command acts on: the batch targets of the selected session
// (the picked sessions of this store's server when it is among them), kept
// where the command applies: archive skips archived and ended sessions,
// unarchive takes archived ones that have not ended, delete takes archived
// or ended ones.
enum class BatchEntry { archive, unarchive, remove };
[[nodiscard]] QList<SessionInfo> menuTargets(BatchEntry entry, const AppStore &store, const ShellState &window);

// Requests the composer focus for the session after the current event.
void focusComposer(const QString &sessionID, AppStore &store);
// The subagent strip shortcut on the window's selected session: unfolds and focuses the
// strip, or folds it when it is open and focused, and then puts focus in the composer.
void toggleSubagentStripFocus(AppStore &store, ShellState &window);
// Selects the numbered session (unless already selected) and focuses its composer.
bool selectNumbered(int number, AppStore &store, ShellState &window);

// Starts the inline rename of the selected session (not ended, writable).
bool renameSelectedSession(AppStore &store, ShellState &window);
// Asks the server to name the selected session (not ended, writable).
bool generateSelectedSessionName(AppStore &store, ShellState &window);
// The text "Copy Session Ref" copies, or none when the session has none.
[[nodiscard]] std::optional<QString> selectedSessionRef(AppStore &store, const ShellState &window);

// Archives the targets (moving the selection for a single one), or asks to
// delete archived ones.
bool archiveOrDeleteSelectedSession(AppStore &store, ShellState &window);
// Archives the sessions (see halvery::archiveSessions).
QCoro::Task<void> archiveSessions(QList<SessionInfo> targets, QPointer<AppStore> store, QPointer<ShellState> window);
// Archives one session and moves the selection away from it; when the
// archive fails and nothing else was selected meanwhile, the selection goes
// back.
QCoro::Task<void> archiveSessionFromApp(
    SessionInfo session, QPointer<AppStore> store, QPointer<ShellState> window, bool movesSelection);

// Unarchives the sessions one after another; a failure (shown by the store)
// does not stop the rest.
QCoro::Task<void> unarchiveSessions(QStringList ids, QPointer<AppStore> store);

// The font size steps of the View menu. A stored value of 0 or less is the
// default size.
namespace FontSize {
inline constexpr double kMin = 9;
inline constexpr double kMax = 32;
inline constexpr double kDefault = 13;
inline constexpr const char *kKey = "fontSize";
[[nodiscard]] double base(double stored);
[[nodiscard]] double increased(double stored);
[[nodiscard]] double decreased(double stored);
[[nodiscard]] inline bool canIncrease(double stored)
{
    return stored < kMax;
}
[[nodiscard]] inline bool canDecrease(double stored)
{
    return stored <= 0 || stored > kMin;
}
[[nodiscard]] inline bool canReset(double stored)
{
    return stored > 0;
}
} // namespace FontSize

} // namespace SessionActions

} // namespace halvery
