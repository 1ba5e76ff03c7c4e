#pragma once

// Replies of the pairing calls of the server's HTTP API.

#include "net/api/ApiRecords.h"

namespace halvery {

// POST api/pair: the device token and the id the server gave this device.
struct PairingGrant
{
    QString token;
    QString deviceId;

    bool operator==(const PairingGrant &) const = default;

    static auto wireFields()
    {
        using namespace wire;
        return std::make_tuple(req("token", &PairingGrant::token), req("deviceId", &PairingGrant::deviceId));
    }
};

// POST api/pairing-code: a fresh code and when it expires.
struct PairingCode
{
    QString code;
    double expiresAt = 0;

    bool operator==(const PairingCode &) const = default;

    static auto wireFields()
    {
        using namespace wire;
        return std::make_tuple(req("code", &PairingCode::code), req("expiresAt", &PairingCode::expiresAt));
    }
};

// One element of GET api/devices.
struct PairedDevice
{
    QString id;
    QString name;
    QString platform;
    double createdAt = 0;
    std::optional<double> lastSeenAt;
    bool isCurrent = false;

    bool operator==(const PairedDevice &) const = default;

    static auto wireFields()
    {
        using namespace wire;
        using T = PairedDevice;
        return std::make_tuple(req("id", &T::id), req("name", &T::name), req("platform", &T::platform),
            req("createdAt", &T::createdAt), opt("lastSeenAt", &T::lastSeenAt), req("isCurrent", &T::isCurrent));
    }
};

// GET api/tailscale.
struct TailscaleStatus
{
    std::optional<QString> dnsName;
    qint64 port = 0;

    bool operator==(const TailscaleStatus &) const = default;

    static auto wireFields()
    {
        using namespace wire;
        return std::make_tuple(opt("dnsName", &TailscaleStatus::dnsName), req("port", &TailscaleStatus::port));
    }
};

// GET api/setup-status: the agent engine's state and the relay's.
struct SetupStatus
{
    struct Engine
    {
        bool installed = false;
        bool signedIn = false;
        std::optional<QString> signInCommand;

        bool operator==(const Engine &) const = default;

        static auto wireFields()
        {
            using namespace wire;
            return std::make_tuple(req("installed", &Engine::installed), req("signedIn", &Engine::signedIn),
                opt("signInCommand", &Engine::signInCommand));
        }
    };

    Engine engine;
    std::optional<RelayStatusInfo> relay;

    bool operator==(const SetupStatus &) const = default;

    static auto wireFields()
    {
        using namespace wire;
        return std::make_tuple(req("engine", &SetupStatus::engine), opt("relay", &SetupStatus::relay));
    }
};

} // namespace halvery
