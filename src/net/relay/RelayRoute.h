#pragma once

// How a relayed server is reached: the relay's host, the server's room on it
// and the server's static public key. Only the stored form lives here; the
// relay channel derives its URLs from these three texts.

#include "net/protocol/WireCoding.h"

namespace halvery {

struct RelayRoute
{
    QString host;
    QString roomId;
    QString serverKey;

    bool operator==(const RelayRoute &) const = default;

    static auto wireFields()
    {
        using namespace wire;
        using T = RelayRoute;
        return std::make_tuple(req("host", &T::host), req("roomId", &T::roomId), req("serverKey", &T::serverKey));
    }
};

} // namespace halvery
