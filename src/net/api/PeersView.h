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
        static auto wireFields();
    };

    struct Inbound
    {
        QString serverID;
        QString name;
        bool refused = false;
        std::optional<QString> fingerprint;
        double createdAt = 0;

        bool operator==(const Inbound &) const = default;
        static auto wireFields();
    };

    std::optional<QString> ownName;
    QList<Outbound> outbound;
    QList<Inbound> inbound;

    bool operator==(const PeersView &) const = default;
    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::PeersView::Outbound)
HALVERY_WIRE_EXTERN(halvery::PeersView::Inbound)
HALVERY_WIRE_EXTERN(halvery::PeersView)
