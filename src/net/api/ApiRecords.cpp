/*
 * Supplies the JSON keys for records on the model proxy, compaction and the relay. A table is
 * enough for most of them. The relay pairing offer also has two hooks that read and write its URL,
 * which is why its table leaves that key out, and a hash over its fields.
 */
#include "net/api/ApiRecords.h"

#include "wire/coding/WireRecordCodec.h"

namespace halvery {

void RelayPairingOfferInfo::afterDecode(const QJsonObject &object)
{
    // A missing key yields an undefined value, which is not a string, so absent, null and wrongly
    // typed values all end in the same error.
    const QJsonValue value = object.value(QLatin1String("url"));
    if (!value.isString())
        throw wire::DecodeError(QStringLiteral("url"), QStringLiteral("expected a URL string"));
    url = QUrl(value.toString(), QUrl::StrictMode);
    // Strict parsing alone is not enough: "pair/abc" is a valid URL but has no scheme, so it
    // counts as relative and is refused.
    if (!url.isValid() || url.isEmpty() || url.isRelative())
        throw wire::DecodeError(QStringLiteral("url"), QStringLiteral("not a valid URL"));
}

void RelayPairingOfferInfo::beforeEncode(QJsonObject &object) const
{
    // Fully encoded text has its special characters percent-encoded, as the strict parse in
    // afterDecode expects.
    object.insert(QLatin1String("url"), url.toString(QUrl::FullyEncoded));
}

size_t qHash(const RelayPairingOfferInfo &offer, size_t seed)
{
    // The order of the arguments counts in the result, and the seed is passed on so that a hash
    // table can vary it.
    return qHashMulti(seed, offer.url, offer.expiresAt, offer.relayConnected);
}

} // namespace halvery

// The JSON forms of the records of this header.

auto halvery::ModelProxySetting::wireFields()
{
    using namespace wire;
    using T = ModelProxySetting;
    // The first three keys are required; "agentsFile" has a default to fall back on.
    return std::make_tuple(req("enabled", &T::enabled), req("baseUrl", &T::baseUrl),
        req("startCommand", &T::startCommand), def("agentsFile", &T::agentsFile, QString()));
}

auto halvery::CompactModelSetting::wireFields()
{
    return std::make_tuple(wire::req("model", &CompactModelSetting::model));
}

auto halvery::CompactSummary::wireFields()
{
    using namespace wire;
    using T = CompactSummary;
    return std::make_tuple(req("summary", &T::summary), req("wrapped", &T::wrapped), req("costUsd", &T::costUsd),
        req("omittedEntries", &T::omittedEntries), req("model", &T::model));
}

auto halvery::CompactContinuation::wireFields()
{
    using namespace wire;
    using T = CompactContinuation;
    return std::make_tuple(
        req("id", &T::id), req("costUsd", &T::costUsd), req("omittedEntries", &T::omittedEntries));
}

auto halvery::RelayStatusInfo::wireFields()
{
    using namespace wire;
    using T = RelayStatusInfo;
    // The two flags are required, while the host, room and last error may be absent, so readers
    // must test them before use.
    return std::make_tuple(req("enabled", &T::enabled), req("connected", &T::connected),
        opt("relayHost", &T::relayHost), opt("roomId", &T::roomId), opt("lastError", &T::lastError));
}

auto halvery::RelayPairingOfferInfo::wireFields()
{
    using namespace wire;
    using T = RelayPairingOfferInfo;
    // "url" is left to the hooks above; listing it here as well would handle the key twice.
    return std::make_tuple(req("expiresAt", &T::expiresAt), req("relayConnected", &T::relayConnected));
}

HALVERY_WIRE_CODEC(halvery::ModelProxySetting)
HALVERY_WIRE_CODEC(halvery::CompactModelSetting)
HALVERY_WIRE_CODEC(halvery::CompactSummary)
HALVERY_WIRE_CODEC(halvery::CompactContinuation)
HALVERY_WIRE_CODEC(halvery::RelayStatusInfo)
HALVERY_WIRE_CODEC(halvery::RelayPairingOfferInfo)
