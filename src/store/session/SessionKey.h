#pragma once

// A session's address across servers: the server entry's id and the session's
// id. It is also what a window remembers for restoration.

#include "wire/coding/WireCoding.h"

namespace halvery {

struct SessionKey
{
    QString server;
    QString session;

    bool operator==(const SessionKey &) const = default;

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::SessionKey)
