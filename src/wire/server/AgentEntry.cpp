#include "wire/server/AgentEntry.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::AgentEntry::wireFields()
{
    using namespace wire;
    using T = AgentEntry;
    return std::make_tuple(req("name", &T::name), req("description", &T::description), lenientOpt("source", &T::source),
        opt("plugin", &T::plugin));
}

HALVERY_WIRE_CODEC(halvery::AgentEntry)
