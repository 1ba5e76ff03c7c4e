#pragma once

// Names the calling server when a target server is asked to grant or refuse it.

#include "wire/coding/WireCoding.h"

namespace halvery {

struct PeerGrantBody
{
    QString serverID;
    QString name;

    bool operator==(const PeerGrantBody &) const = default;
    static auto wireFields();
};

// The answer to a grant: the token issued to the named caller.
struct PeerGrantAnswer
{
    QString token;

    bool operator==(const PeerGrantAnswer &) const = default;
    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::PeerGrantBody)
HALVERY_WIRE_EXTERN(halvery::PeerGrantAnswer)
