#pragma once

// The complete outbound peer list the client writes to one server. An entry
// without a token keeps the token the server already holds for that server id.

#include "wire/coding/WireCoding.h"

namespace halvery {

struct PeersPutBody
{
    struct Outbound
    {
        QString serverID;
        QString name;
        QString url;
        std::optional<QString> token;

        bool operator==(const Outbound &) const = default;
        static auto wireFields();
    };

    QString ownName;
    QList<Outbound> outbound;

    bool operator==(const PeersPutBody &) const = default;
    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::PeersPutBody::Outbound)
HALVERY_WIRE_EXTERN(halvery::PeersPutBody)
