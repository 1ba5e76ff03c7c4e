#include "wire/session/CommandInfo.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::CommandInfo::wireFields()
{
    using namespace wire;
    using T = CommandInfo;
    return std::make_tuple(req("name", &T::name), req("description", &T::description),
        req("argumentHint", &T::argumentHint), opt("builtin", &T::builtin));
}

HALVERY_WIRE_CODEC(halvery::CommandInfo)
