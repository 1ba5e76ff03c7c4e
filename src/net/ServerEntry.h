#pragma once

// One configured server: the app's own id for it, the user's name, the base
// URL, the server id learnt from its hello, and the relay route when it is
// reached through the relay. The server list stores these as a JSON array.

#include "wire/coding/WireCoding.h"
#include "net/relay/RelayRoute.h"

#include <QtCore/QUrl>

namespace halvery {

struct ServerEntry
{
    QString id;
    QString name;
    QUrl url;
    std::optional<QString> serverID {};
    std::optional<RelayRoute> relay {};

    bool operator==(const ServerEntry &) const = default;

    // "url" is a string that must parse as a URL; it is read and written by
    // the hooks below, the other keys by the table.
    static auto wireFields();
    void afterDecode(const QJsonObject &object);
    void beforeEncode(QJsonObject &object) const;
};

// The text form of a URL as it is stored and compared: fully encoded.
[[nodiscard]] QString absoluteString(const QUrl &url);
// Parses stored URL text strictly; an empty or malformed text gives nothing.
[[nodiscard]] std::optional<QUrl> urlFromString(const QString &text);

size_t qHash(const ServerEntry &entry, size_t seed = 0);

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::ServerEntry)
