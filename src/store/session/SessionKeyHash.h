#pragma once

// Hashing of session keys, for the sets and maps that need it.

#include "store/session/SessionKey.h"

#include <QtCore/QHashFunctions>

namespace halvery {

inline size_t qHash(const SessionKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.server, key.session);
}

} // namespace halvery
