#pragma once

// The listed sessions' rows kept in order one summary at a time, and the
// list's change signals held back while a drain of messages runs.

#include "store/app/AppStore.h"

namespace halvery::SessionListRows {

// Writes a listed session's summary over its row and moves the row to its
// place (newest first, ties by id), rotating the ids and updating the
// lookup alike; `known` is the session's entry in the lookup. With `owned`
// (`info` itself) the row takes the summary over. False, changing nothing,
// when the row is not found by its key (a list with a repeated id, or rows
// out of order).
struct Moved
{
    bool updated = false;
    bool moved = false;
};
[[nodiscard]] Moved update(QList<SessionInfo> &rows, QStringList &ids, QHash<QString, SessionInfo> &byID,
    QHash<QString, SessionInfo>::iterator known, const SessionInfo &info, SessionInfo *owned = nullptr);

// Sends a change of the list now, or once at the end of the running drain.
void changed(AppStore &store, AppStore::Field field, bool inDrain);
// Sends what was held back for the drain that ended.
void drainEnded(AppStore &store);

// A session whose summary changed during a drain: its state takes the
// newest summary once, when the drain's writes are finished (a streaming
// session sends a summary with every update), and the permissions are
// squared with the states then.
void holdStateInfo(AppStore &store, const QString &id);
void holdPermissions(AppStore &store);
struct HeldStates
{
    QSet<QString> infos;
    bool permissions = false;
};
// What was held so far, handed over and forgotten.
[[nodiscard]] HeldStates takeHeldStates(AppStore &store);

} // namespace halvery::SessionListRows
