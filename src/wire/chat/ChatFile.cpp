#include "wire/chat/ChatFile.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::ChatFile::wireFields()
{
    using namespace wire;
    using T = ChatFile;
    return std::make_tuple(req("id", &T::id), req("name", &T::name), req("size", &T::size));
}

HALVERY_WIRE_CODEC(halvery::ChatFile)
