#pragma once

// Stepping a window's shown session to the next or previous session in
// sidebar order, across every server (the Next/Previous Session commands),
// and the live/ended split of a folder's sessions. The session list view
// builds on the same order. GUI thread only; layouts are built per call.

#include "store/session/SessionKey.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QList>
#include <QtCore/QSet>

#include <optional>

namespace halvery {

class ServerConnection;
class ShellState;

namespace SidebarStepping {

// The session rows of every connection in hub order, as the sidebar shows
// them: a collapsed server ("server:<entry id>") gives none; folds apply
// (later servers' keys unprefixed); paged lists at their first page.
[[nodiscard]] QList<SessionKey> sidebarVisibleKeys(
    const QList<ServerConnection *> &connections, const QString &query, const QSet<QString> &collapsed);

// Selects the session `offset` rows from the window's shown one among the
// visible keys, skipping sessions other windows of the same server show
// (the window's own shown session always counts). Without a current key:
// the first, or the last when wrapping backwards. Returns the key chosen
// (selected through its store when its connection is still there).
std::optional<SessionKey> stepSidebarSelection(const QList<ServerConnection *> &connections, ShellState &window,
    int offset, const QSet<QString> &collapsed, bool wrapping);

struct Partition
{
    QList<SessionInfo> live;
    QList<SessionInfo> ended;
};
// Sessions not ended, and ended ones, each in input order.
[[nodiscard]] Partition partition(const QList<SessionInfo> &sessions);

} // namespace SidebarStepping

} // namespace halvery
