#pragma once

#include "wire/coding/WireCoding.h"

namespace halvery {

// The four image formats of chat images and prompt images (strict; the raw
// strings are MIME types, matched exactly).
enum class ImageMediaType { png, jpeg, gif, webp };

} // namespace halvery

namespace halvery::wire {

template <> struct EnumInfo<ImageMediaType>
{
    using E = ImageMediaType;
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries { EnumEntry<E> { E::png, "image/png" }, EnumEntry<E> { E::jpeg, "image/jpeg" },
        EnumEntry<E> { E::gif, "image/gif" }, EnumEntry<E> { E::webp, "image/webp" } };
};

} // namespace halvery::wire

namespace halvery {

// An image attached to a prompt or item; its bytes are fetched by `id`.
struct ChatImage
{
    QString id;
    ImageMediaType mediaType = ImageMediaType::png;

    bool operator==(const ChatImage &) const = default;

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::ChatImage)
