/*
 * Maps the outbound peer list to JSON and generates its codecs.
 */
#include "net/api/PeersPutBody.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::PeersPutBody::Outbound::wireFields()
{
    using namespace wire;
    using T = Outbound;
    // The token alone is optional: an entry may go without one.
    return std::make_tuple(
        req("serverId", &T::serverID), req("name", &T::name), req("url", &T::url), opt("token", &T::token));
}

auto halvery::PeersPutBody::wireFields()
{
    using namespace wire;
    using T = PeersPutBody;
    // The member ownName travels under the key "self".
    return std::make_tuple(req("self", &T::ownName), req("outbound", &T::outbound));
}

HALVERY_WIRE_CODEC(halvery::PeersPutBody::Outbound)
HALVERY_WIRE_CODEC(halvery::PeersPutBody)
