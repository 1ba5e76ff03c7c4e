#pragma once

#include <QtCore/QUrl>

namespace halvery::TailnetAddress {

// Whether the URL's host names this machine: the loopback host name, the IPv4
// loopback address or the IPv6 loopback address. False without a host.
[[nodiscard]] inline bool isLoopback(const QUrl &url)
{
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

} // namespace halvery::TailnetAddress
