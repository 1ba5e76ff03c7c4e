#pragma once

// What a server reports about its peers: the servers its sessions may call
// (outbound, each with the fingerprint of the token it holds) and the servers
// allowed or refused to call it (inbound).

#include "wire/coding/WireCoding.h"

namespace halvery {

struct PeersView
{
    struct Outbound
    {
        QString serverID;
        QString name;
        QString url;
        QString fingerprint;

        bool operator==(const Outbound &) const = default;
        static auto wireFields()
        {
            using namespace wire;
            using T = Outbound;
            return std::make_tuple(req("serverId", &T::serverID), req("name", &T::name), req("url", &T::url),
                req("fingerprint", &T::fingerprint));
        }
    };

    struct Inbound
    {
        QString serverID;
        QString name;
        bool refused = false;
        std::optional<QString> fingerprint;
        double createdAt = 0;

        bool operator==(const Inbound &) const = default;
        static auto wireFields()
        {
            using namespace wire;
            using T = Inbound;
            return std::make_tuple(req("serverId", &T::serverID), req("name", &T::name), req("refused", &T::refused),
                opt("fingerprint", &T::fingerprint), req("createdAt", &T::createdAt));
        }
    };

    std::optional<QString> ownName;
    QList<Outbound> outbound;
    QList<Inbound> inbound;

    bool operator==(const PeersView &) const = default;
    static auto wireFields()
    {
        using namespace wire;
        using T = PeersView;
        return std::make_tuple(opt("self", &T::ownName), req("outbound", &T::outbound), req("inbound", &T::inbound));
    }
};

} // namespace halvery
