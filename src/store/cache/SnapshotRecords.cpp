/*
 * Lists which fields of each cache record go to JSON under which key, and converts `savedAt`
 * between memory and file. `savedAt` is missing from the field lists because its unit differs; the
 * records' afterDecode() and beforeEncode() hooks call the functions here to read and write it.
 */
#include "store/cache/SnapshotRecords.h"

#include "wire/coding/WireRecordCodec.h"

#include <cmath>

namespace halvery::snapshot {

// One body for both JSON representations, so that they treat a missing or null date alike.
template<class Object>
static double readSavedAtFrom(const Object &object)
{
    const auto value = object.value(QLatin1StringView("savedAt"));
    return wire::atKey(QLatin1StringView("savedAt"), [&] {
        if (value.isUndefined() || value.isNull())
            throw wire::DecodeError(QStringLiteral("required key is missing"));
        // A stored 0 becomes 978307200000 ms, the start of 2001.
        return fromStoredDate(wire::decodeValue<double>(value));
    });
}

double readSavedAt(const QJsonObject &object)
{
    return readSavedAtFrom(object);
}

double readSavedAt(const wire::DomValue &object)
{
    return readSavedAtFrom(object);
}

void writeSavedAt(QJsonObject &object, double msSince1970)
{
    // For example, 978307201500 ms is stored as 1.5.
    const double stored = toStoredDate(msSince1970);
    // JSON has no form for NaN or infinity, so such a time is refused before it reaches a file.
    if (!std::isfinite(stored)) {
        wire::EncodeError error(QStringLiteral("not a finite number"));
        error.prependKey(u"savedAt");
        throw error;
    }
    object.insert(QLatin1StringView("savedAt"), stored);
}

} // namespace halvery::snapshot

// The JSON forms of the records of this header.

auto halvery::SessionMeta::wireFields()
{
    using namespace wire;
    return std::make_tuple(req("info", &SessionMeta::info));
}

auto halvery::SessionContent::wireFields()
{
    using namespace wire;
    using T = SessionContent;
    return std::make_tuple(opt("board", &T::board), req("chat", &T::chat));
}

auto halvery::CachedDraftImage::wireFields()
{
    using namespace wire;
    using T = CachedDraftImage;
    return std::make_tuple(req("mediaType", &T::mediaType), req("data", &T::data),
        req("pixelWidth", &T::pixelWidth), req("pixelHeight", &T::pixelHeight));
}

auto halvery::CachedDraft::wireFields()
{
    using namespace wire;
    using T = CachedDraft;
    // A draft has no `savedAt` and no hooks, so this list is its whole record.
    return std::make_tuple(req("text", &T::text), def("images", &T::images, QList<CachedDraftImage>()),
        def("files", &T::files, QList<ChatFile>()), opt("baseUpdatedAt", &T::baseUpdatedAt),
        req("unsent", &T::unsent), def("typedOffline", &T::typedOffline, true));
}

auto halvery::CachedSidebar::wireFields()
{
    using namespace wire;
    using T = CachedSidebar;
    return std::make_tuple(opt("order", &T::order), opt("routines", &T::routines));
}

// wireFields() has a deduced return type and can only be called once its body has been seen, so
// these lines must stay below the definitions.
HALVERY_WIRE_CODEC(halvery::CachedSidebar)
HALVERY_WIRE_CODEC(halvery::SessionMeta)
HALVERY_WIRE_CODEC(halvery::SessionContent)
HALVERY_WIRE_CODEC(halvery::CachedDraftImage)
HALVERY_WIRE_CODEC(halvery::CachedDraft)
