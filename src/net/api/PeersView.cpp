/*
 * Maps a server's report about its peers to JSON and generates the codecs, with separate field
 * lists for outbound and inbound entries.
 */
#include "net/api/PeersView.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::PeersView::Outbound::wireFields()
{
    using namespace wire;
    using T = Outbound;
    return std::make_tuple(
        req("serverId", &T::serverID), req("name", &T::name), req("url", &T::url), req("fingerprint", &T::fingerprint));
}

auto halvery::PeersView::Inbound::wireFields()
{
    using namespace wire;
    using T = Inbound;
    // Unlike an outbound entry, an inbound one may have no fingerprint.
    return std::make_tuple(req("serverId", &T::serverID), req("name", &T::name), req("refused", &T::refused),
        opt("fingerprint", &T::fingerprint), req("createdAt", &T::createdAt));
}

auto halvery::PeersView::wireFields()
{
    using namespace wire;
    using T = PeersView;
    // "self" is optional here, while PeersPutBody requires it when writing.
    return std::make_tuple(opt("self", &T::ownName), req("outbound", &T::outbound), req("inbound", &T::inbound));
}

HALVERY_WIRE_CODEC(halvery::PeersView::Outbound)
HALVERY_WIRE_CODEC(halvery::PeersView::Inbound)
HALVERY_WIRE_CODEC(halvery::PeersView)
