#pragma once

// The listed sessions' rows kept in order one summary at a time, and the
// list's change signals held back while a drain of messages runs.

#include "store/app/AppStore.h"

namespace halvery::SessionListRows {

// Writes a listed session's summary over its row and moves the row to its
// place (newest first, ties by id), rotating the ids and updating the
// lookup alike. False, changing nothing, when the row is not found by its
// key (a list with a repeated id, or rows out of order).
struct Moved
{
    bool updated = false;
    bool moved = false;
};
[[nodiscard]] Moved update(QList<SessionInfo> &rows, QStringList &ids, QHash<QString, SessionInfo> &byID,
    const SessionInfo &info);

// Sends a change of the list now, or once at the end of the running drain.
void changed(AppStore &store, AppStore::Field field, bool inDrain);
// Sends what was held back for the drain that ended.
void drainEnded(AppStore &store);

} // namespace halvery::SessionListRows
