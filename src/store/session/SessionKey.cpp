#include "store/session/SessionKey.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::SessionKey::wireFields()
{
    using namespace wire;
    using T = SessionKey;
    return std::make_tuple(req("server", &T::server), req("session", &T::session));
}

HALVERY_WIRE_CODEC(halvery::SessionKey)
