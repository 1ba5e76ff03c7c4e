#pragma once

// What a click on a session row does to the window's selection and
// multi-selection, which sessions a session command acts on, and the batch
// archive and delete. The archive moves the window's selection before the
// first server request; the delete collapses the selection after its
// requests. Sessions already being archived or deleted on a store are
// skipped by a later batch until the first batch's store call returns, so a
// repeated press sends no second request and shows no second notice.
// GUI thread only; the tasks hold the store and the window weakly and stop
// once either is gone.

#include "store/session/SessionKey.h"
#include "store/sidebar/SessionMenuEntry.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace halvery {

class AppStore;
class ShellState;

// The modifier of a row click: none, Ctrl, Shift, Alt (Alt wins over Ctrl,
// Ctrl over Shift).
enum class SidebarClickKind { select, toggle, extend, openWindow };

[[nodiscard]] SidebarClickKind sidebarClickKind(Qt::KeyboardModifiers modifiers);

// `order`: the visible session ids of the row's server in sidebar order.
void clickSidebarRow(
    const SessionKey &key, SidebarClickKind kind, AppStore &store, ShellState &shell, const QStringList &order);

// The picked sessions of this store's server when the clicked session is
// among them (or none is clicked), else the clicked one alone; kept where
// the entry is enabled (so none on a read-only store for archive, unarchive
// and delete). Unknown ids are dropped.
[[nodiscard]] QList<SessionInfo> batchTargets(const SessionMenuEntry &entry, const AppStore &store,
    const ShellState &shell, const std::optional<SessionInfo> &clicked);

// One session: the single-session archive that moves the selection away.
// Several: the selection moves (when it shows one of them) to the most
// recently shown eligible session of the same folder, else of any folder,
// else the visible row after the last archived row (before the first when
// they end the list), else nothing; otherwise the picked set collapses to
// the shown session. Then the store archives them in order; the target's
// composer takes the focus afterwards.
QCoro::Task<void> archiveSessions(QList<SessionInfo> sessions, QPointer<AppStore> store, QPointer<ShellState> shell);

// Deletes the sessions, then collapses the picked set to the shown session.
QCoro::Task<void> deleteSessions(QList<SessionInfo> sessions, QPointer<AppStore> store, QPointer<ShellState> shell);

namespace SessionBatchInFlight {
// The ids of `sessions` not already being archived or deleted on the store.
[[nodiscard]] QList<SessionInfo> unclaimed(const AppStore &store, const QList<SessionInfo> &sessions);
// Marks the ids as in flight until release().
void claim(AppStore &store, const QList<SessionInfo> &sessions);
void release(AppStore *store, const QList<SessionInfo> &sessions);
[[nodiscard]] bool contains(const AppStore &store, const QString &id);
} // namespace SessionBatchInFlight

} // namespace halvery
