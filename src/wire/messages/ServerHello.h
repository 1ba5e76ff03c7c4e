#pragma once

// The server's greeting on a live connection. The `hello` message carries its
// keys beside the message's type tag.

#include "wire/coding/WireCoding.h"

namespace halvery {

struct ServerHello
{
    QString serverVersion;
    QString sdkVersion;
    std::optional<qint64> waitingDelayMinutes;
    std::optional<QString> serverId;
    std::optional<QString> hostName;
    std::optional<QString> platform;
    std::optional<QStringList> unavailable;

    bool operator==(const ServerHello &) const = default;

    // Names of features listed in `unavailable`.
    static constexpr QLatin1StringView kPushFeature { "push" };
    static constexpr QLatin1StringView kOpenFolderFeature { "openFolder" };
    static constexpr QLatin1StringView kOpenFileFeature { "openFile" };
    static constexpr QLatin1StringView kKeepAwakeFeature { "keepAwake" };

    // "darwin" or no platform means the server runs on a Mac.
    [[nodiscard]] bool isMac() const { return !platform || *platform == QLatin1String("darwin"); }
    [[nodiscard]] bool isUnavailable(QLatin1StringView feature) const
    {
        return unavailable && unavailable->contains(feature);
    }

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::ServerHello)
