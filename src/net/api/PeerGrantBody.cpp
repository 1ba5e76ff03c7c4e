/*
 * Maps the grant request and its answer to JSON and generates their codecs; the key "serverId" is
 * spelled apart from the member serverID, so renaming one leaves the other.
 */
#include "net/api/PeerGrantBody.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::PeerGrantBody::wireFields()
{
    using namespace wire;
    using T = PeerGrantBody;
    return std::make_tuple(req("serverId", &T::serverID), req("name", &T::name));
}

auto halvery::PeerGrantAnswer::wireFields()
{
    using namespace wire;
    using T = PeerGrantAnswer;
    return std::make_tuple(req("token", &T::token));
}

HALVERY_WIRE_CODEC(halvery::PeerGrantBody)
HALVERY_WIRE_CODEC(halvery::PeerGrantAnswer)
