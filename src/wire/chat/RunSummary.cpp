#include "wire/chat/RunSummary.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::RunSummary::wireFields()
{
    using namespace wire;
    using T = RunSummary;
    return std::make_tuple(req("text", &T::text), req("callCount", &T::callCount));
}

HALVERY_WIRE_CODEC(halvery::RunSummary)
