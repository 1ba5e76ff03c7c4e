#include "wire/chat/ChatImage.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::ChatImage::wireFields()
{
    using namespace wire;
    using T = ChatImage;
    return std::make_tuple(req("id", &T::id), req("mediaType", &T::mediaType));
}

HALVERY_WIRE_CODEC(halvery::ChatImage)
