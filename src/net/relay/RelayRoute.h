#pragma once

#include "wire/coding/WireCoding.h"

#include <QtCore/QUrl>

namespace halvery {

// How a relayed server is reached: the relay's address, the server's room on
// it and the server's static public key, which the channel authenticates.
struct RelayRoute
{
    QString host; // host name, IPv4 or [IPv6], optionally ":port"
    QString roomId; // 16 bytes, unpadded base64url
    QString serverKey; // 32-byte X25519 public key, unpadded base64url

    bool operator==(const RelayRoute &) const = default;

    // The host that never resolves, standing for relayed servers in URLs.
    static constexpr const char *kPlaceholderDomain = "relay.halvery.invalid";

    [[nodiscard]] QUrl webSocketBase() const;
    // The WebSocket URL of the room's client end.
    [[nodiscard]] QUrl phoneURL() const;
    // Placeholder base URL of the relayed server, derived from the room only.
    [[nodiscard]] QUrl syntheticURL() const;
    // A response made up by relay code for a request without a URL.
    [[nodiscard]] static QUrl placeholderURL();

    static auto wireFields();
    // A room id that does not decode would give every such server the same
    // synthetic URL (and so one device-token account): refuse it here.
    void afterDecode(const QJsonObject &object);

private:
    [[nodiscard]] QString hostOnly() const;
};

inline size_t qHash(const RelayRoute &route, size_t seed = 0)
{
    return wire::hashValue(route, seed);
}

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::RelayRoute)
