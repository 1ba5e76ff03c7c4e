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
        static auto wireFields()
        {
            using namespace wire;
            using T = Outbound;
            return std::make_tuple(
                req("serverId", &T::serverID), req("name", &T::name), req("url", &T::url), opt("token", &T::token));
        }
    };

    QString ownName;
    QList<Outbound> outbound;

    bool operator==(const PeersPutBody &) const = default;
    static auto wireFields()
    {
        using namespace wire;
        using T = PeersPutBody;
        return std::make_tuple(req("self", &T::ownName), req("outbound", &T::outbound));
    }
};

} // namespace halvery
