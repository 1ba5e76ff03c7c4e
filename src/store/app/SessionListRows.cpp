#include "store/app/SessionListRows.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <utility>

namespace halvery::SessionListRows {

namespace {

bool newer(const SessionInfo &a, const SessionInfo &b)
{
    if (a.updatedAt != b.updatedAt)
        return a.updatedAt > b.updatedAt;
    return a.id < b.id;
}

struct Held
{
    bool sessions = false;
    bool sessionIDs = false;
    HeldStates states;
};

// The stores in a drain with a change held back (GUI thread only).
QHash<const AppStore *, Held> &held()
{
    static QHash<const AppStore *, Held> stores;
    return stores;
}

} // namespace

Moved update(QList<SessionInfo> &rows, QStringList &ids, QHash<QString, SessionInfo> &byID,
    QHash<QString, SessionInfo>::iterator known, const SessionInfo &info, SessionInfo *owned)
{
    if (known == byID.end() || byID.size() != rows.size() || ids.size() != rows.size())
        return {};
    const auto cbegin = rows.cbegin();
    const auto found = std::lower_bound(cbegin, rows.cend(), *known, newer);
    // The row found by the known summary's order is that summary's row (the
    // ids are unique when the list and the index have as many entries).
    if (found == rows.cend() || found->id != info.id || found->updatedAt != known->updatedAt)
        return {};
    const qsizetype row = found - cbegin;
    qsizetype place = row;
    if (row > 0 && newer(info, rows.at(row - 1)))
        place = std::lower_bound(cbegin, cbegin + row, info, newer) - cbegin;
    else if (row + 1 < rows.size() && newer(rows.at(row + 1), info))
        place = std::lower_bound(cbegin + row + 1, rows.cend(), info, newer) - cbegin - 1;
    // The rows between shift by one and the summary is written once where it
    // lands (a row swapped along would be moved three times over).
    if (place < row) {
        std::move_backward(rows.begin() + place, rows.begin() + row, rows.begin() + row + 1);
        std::rotate(ids.begin() + place, ids.begin() + row, ids.begin() + row + 1);
    } else if (place > row) {
        std::move(rows.begin() + row + 1, rows.begin() + place + 1, rows.begin() + row);
        std::rotate(ids.begin() + row, ids.begin() + row + 1, ids.begin() + place + 1);
    }
    *known = info;
    if (owned)
        rows[place] = std::move(*owned);
    else
        rows[place] = info;
    return { true, place != row };
}

void changed(AppStore &store, AppStore::Field field, bool inDrain)
{
    if (!inDrain) {
        Q_EMIT store.changed(field);
        return;
    }
    Held &h = held()[&store];
    if (field == AppStore::Field::sessions)
        h.sessions = true;
    else
        h.sessionIDs = true;
}

void holdStateInfo(AppStore &store, const QString &id)
{
    held()[&store].states.infos.insert(id);
}

void holdPermissions(AppStore &store)
{
    held()[&store].states.permissions = true;
}

HeldStates takeHeldStates(AppStore &store)
{
    const auto it = held().find(&store);
    if (it == held().end())
        return {};
    return std::exchange(it->states, {});
}

void drainEnded(AppStore &store)
{
    const auto it = held().constFind(&store);
    if (it == held().cend())
        return;
    const Held h = *it;
    held().erase(it);
    if (h.sessions)
        Q_EMIT store.changed(AppStore::Field::sessions);
    if (h.sessionIDs)
        Q_EMIT store.changed(AppStore::Field::sessionIDs);
}

} // namespace halvery::SessionListRows
