#include "net/api/ApiRecords.h"

namespace halvery {

void RelayPairingOfferInfo::afterDecode(const QJsonObject &object)
{
    const QJsonValue value = object.value(QLatin1String("url"));
    if (!value.isString())
        throw wire::DecodeError(QStringLiteral("url"), QStringLiteral("expected a URL string"));
    url = QUrl(value.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty() || url.isRelative())
        throw wire::DecodeError(QStringLiteral("url"), QStringLiteral("not a valid URL"));
}

void RelayPairingOfferInfo::beforeEncode(QJsonObject &object) const
{
    object.insert(QLatin1String("url"), url.toString(QUrl::FullyEncoded));
}

size_t qHash(const RelayPairingOfferInfo &offer, size_t seed)
{
    return qHashMulti(seed, offer.url, offer.expiresAt, offer.relayConnected);
}

} // namespace halvery
