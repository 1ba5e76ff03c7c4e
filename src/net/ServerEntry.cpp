/*
 * Converts a server entry to and from JSON and hashes it. The field table names the plain keys,
 * while the two hooks carry the URL, which is parsed strictly on the way in and written fully
 * encoded on the way out. The hash takes the URL in that same encoded text.
 */
#include "net/ServerEntry.h"

#include "wire/coding/WireRecordCodec.h"

namespace halvery {

QString absoluteString(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

std::optional<QUrl> urlFromString(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

void ServerEntry::afterDecode(const QJsonObject &object)
{
    // An absent key comes back as undefined rather than null, so both are tested here to report a
    // missing value apart from one of the wrong type.
    const QJsonValue v = object.value(QLatin1String("url"));
    if (v.isUndefined() || v.isNull())
        throw wire::DecodeError(QStringLiteral("url"), QStringLiteral("is missing"));
    if (!v.isString())
        throw wire::DecodeError(
            QStringLiteral("url"), QStringLiteral("expected a string, found %1").arg(wire::jsonTypeName(v)));
    const auto parsed = urlFromString(v.toString());
    if (!parsed)
        throw wire::DecodeError(QStringLiteral("url"), QStringLiteral("is not a URL"));
    // Assigned only once every check has passed, so a throw above leaves the old URL in place.
    url = *parsed;
}

void ServerEntry::beforeEncode(QJsonObject &object) const
{
    object.insert(QLatin1String("url"), absoluteString(url));
}

size_t qHash(const ServerEntry &entry, size_t seed)
{
    size_t h = seed;
    const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(::qHash(entry.id, seed));
    mix(::qHash(entry.name, seed));
    mix(::qHash(absoluteString(entry.url), seed));
    // Presence is mixed in before the value: an absent id adds 0 alone, while a present but empty
    // one adds 1 and then its text's hash.
    mix(entry.serverID ? 1 : 0);
    if (entry.serverID)
        mix(::qHash(*entry.serverID, seed));
    mix(entry.relay ? 1 : 0);
    if (entry.relay)
        mix(wire::hashValue(*entry.relay, seed));
    return h;
}

} // namespace halvery

// The JSON forms of the records of this header.

auto halvery::ServerEntry::wireFields()
{
    using namespace wire;
    using T = ServerEntry;
    return std::make_tuple(
        req("id", &T::id), req("name", &T::name), opt("serverID", &T::serverID), opt("relay", &T::relay));
}

HALVERY_WIRE_CODEC(halvery::ServerEntry)
