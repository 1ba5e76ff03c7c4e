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

    static auto wireFields();
};

// POST api/pairing-code: a fresh code and when it expires.
struct PairingCode
{
    QString code;
    double expiresAt = 0;

    bool operator==(const PairingCode &) const = default;

    static auto wireFields();
};

// One element of GET api/devices.
struct PairedDevice
{
    QString id;
    QString name;
    QString platform;
    double createdAt = 0;
    std::optional<double> lastSeenAt {};
    bool isCurrent = false;

    bool operator==(const PairedDevice &) const = default;

    static auto wireFields();
};

// GET api/tailscale.
struct TailscaleStatus
{
    std::optional<QString> dnsName;
    qint64 port = 0;

    bool operator==(const TailscaleStatus &) const = default;

    static auto wireFields();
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

        static auto wireFields();
    };

    Engine engine;
    std::optional<RelayStatusInfo> relay;

    bool operator==(const SetupStatus &) const = default;

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::PairingGrant)
HALVERY_WIRE_EXTERN(halvery::PairingCode)
HALVERY_WIRE_EXTERN(halvery::PairedDevice)
HALVERY_WIRE_EXTERN(halvery::TailscaleStatus)
HALVERY_WIRE_EXTERN(halvery::SetupStatus::Engine)
HALVERY_WIRE_EXTERN(halvery::SetupStatus)
