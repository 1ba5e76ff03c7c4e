#include "net/relay/RelayRoute.h"

#include "wire/coding/WireRecordCodec.h"

#include "net/relay/Base64URL.h"

namespace halvery {

QString RelayRoute::hostOnly() const
{
    // A bracketed IPv6 address has colons of its own, so it is cut at the bracket: "[::1]:8080"
    // gives "[::1]".
    if (host.startsWith(u'[') && host.contains(u']'))
        return host.left(host.indexOf(u']') + 1);
    const QStringList pieces = host.split(u':', Qt::SkipEmptyParts);
    // A host made only of colons leaves no pieces, and first() needs at least one.
    if (pieces.isEmpty())
        return host;
    return pieces.first();
}

QUrl RelayRoute::webSocketBase() const
{
    const QString only = hostOnly();
    const bool loopback
        = only == QLatin1String("127.0.0.1") || only == QLatin1String("localhost") || only == QLatin1String("[::1]");
    const QUrl url(QLatin1String(loopback ? "ws://" : "wss://") + host, QUrl::StrictMode);
    // A host that smuggles in a path, such as "a/b", is rejected as well, since phoneURL() appends
    // its own.
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty())
        return QUrl(QLatin1String("wss://") + QLatin1String(kPlaceholderDomain));
    return url;
}

QUrl RelayRoute::phoneURL() const
{
    const QUrl base = webSocketBase();
    const QUrl url(base.toString() + QLatin1String("/v1/rooms/") + roomId + QLatin1String("/phone"), QUrl::StrictMode);
    return url.isValid() ? url : base;
}

QUrl RelayRoute::syntheticURL() const
{
    // Hex, because host names ignore case and base64url does not. Sixteen bytes give 32 digits,
    // within the 63 characters a host label may have.
    const QByteArray bytes = Base64URL::decode(roomId).value_or(QByteArray());
    const QUrl url(
        QLatin1String("https://") + QString::fromLatin1(bytes.toHex()) + u'.' + QLatin1String(kPlaceholderDomain),
        QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl(QLatin1String("https://") + QLatin1String(kPlaceholderDomain));
    return url;
}

QUrl RelayRoute::placeholderURL()
{
    return QUrl(QLatin1String("https://") + QLatin1String(kPlaceholderDomain) + QLatin1String("/"));
}

void RelayRoute::afterDecode(const QJsonObject &)
{
    const auto room = Base64URL::decode(roomId);
    if (!room || room->isEmpty())
        throw wire::DecodeError(QStringLiteral("roomId"), QStringLiteral("not a base64url room id"));
}

} // namespace halvery

// The JSON forms of the records of this header.

auto halvery::RelayRoute::wireFields()
{
    using namespace wire;
    using T = RelayRoute;
    return std::make_tuple(req("host", &T::host), req("roomId", &T::roomId), req("serverKey", &T::serverKey));
}

HALVERY_WIRE_CODEC(halvery::RelayRoute)
