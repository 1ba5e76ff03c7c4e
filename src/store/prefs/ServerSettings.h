#pragma once

// The server address settings that came before the server list, and the
// default address of the session server on this machine.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace halvery {

class DefaultsStore;

namespace ServerSettings {

// The legacy single-server address key.
inline constexpr const char *kLegacyURLKey = "serverURL";

// Plain HTTP to this machine's loopback host name, port 13220.
[[nodiscard]] QUrl defaultLocalURL();
// The address rule: trimmed text that parses as an http or https URL with a
// non-empty host; nothing otherwise.
[[nodiscard]] std::optional<QUrl> httpURL(const QString &text);
// The legacy "serverURL" value when it passes the address rule, else the
// default local address.
[[nodiscard]] QUrl currentURL(const DefaultsStore &defaults);
// The default local address without port and path ("http://localhost").
[[nodiscard]] QString exampleAddressString();

} // namespace ServerSettings
} // namespace halvery
