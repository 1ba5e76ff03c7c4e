#pragma once

// A routine's address across servers. Its id joins the two parts with one
// slash and escapes nothing.

#include <QtCore/QHashFunctions>
#include <QtCore/QString>

namespace halvery {

struct RoutineKey
{
    QString server;
    QString routine;

    bool operator==(const RoutineKey &) const = default;
    [[nodiscard]] QString id() const { return server + u'/' + routine; }
};

inline size_t qHash(const RoutineKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.server, key.routine);
}

} // namespace halvery
