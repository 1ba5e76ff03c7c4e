#pragma once

// One session offered for an "@session:" mention: another session of the
// store, or an earlier agent session of the folder.

#include <QtCore/QHashFunctions>
#include <QtCore/QString>

namespace halvery {

struct SessionMention
{
    // A store session's id, or a past session's agent session id.
    QString id;
    QString title;
    // The session's folder (a past session: the folder it was listed for).
    QString folder;
    // Last update, seconds since 1970.
    double at = 0;
    // A store session that has not ended; past sessions never are.
    bool isLive = false;

    bool operator==(const SessionMention &) const = default;
};

inline size_t qHash(const SessionMention &m, size_t seed = 0)
{
    return qHashMulti(seed, m.id, m.title, m.folder, m.at, m.isLive);
}

} // namespace halvery
