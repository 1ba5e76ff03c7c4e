#include "wire/board/Pick.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::Pick::wireFields()
{
    using namespace wire;
    using T = Pick;
    return std::make_tuple(req("answer", &T::answer), req("comment", &T::comment));
}

HALVERY_WIRE_CODEC(halvery::Pick)
