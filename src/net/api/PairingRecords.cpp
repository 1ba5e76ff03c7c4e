/*
 * Ties the members of the pairing records to their JSON keys and generates the codecs from those
 * lists. The wireFields() functions return a deduced type, which the language lets no one use
 * before the definition is seen, so the codecs are generated here, below the definitions.
 */
#include "net/api/PairingRecords.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::PairingGrant::wireFields()
{
    using namespace wire;
    return std::make_tuple(req("token", &PairingGrant::token), req("deviceId", &PairingGrant::deviceId));
}

auto halvery::PairingCode::wireFields()
{
    using namespace wire;
    return std::make_tuple(req("code", &PairingCode::code), req("expiresAt", &PairingCode::expiresAt));
}

auto halvery::PairedDevice::wireFields()
{
    using namespace wire;
    using T = PairedDevice;
    // Only the last-seen time is optional, matching its std::optional member.
    return std::make_tuple(req("id", &T::id), req("name", &T::name), req("platform", &T::platform),
        req("createdAt", &T::createdAt), opt("lastSeenAt", &T::lastSeenAt), req("isCurrent", &T::isCurrent));
}

auto halvery::TailscaleStatus::wireFields()
{
    using namespace wire;
    // A port can come without a DNS name, but not the other way round.
    return std::make_tuple(opt("dnsName", &TailscaleStatus::dnsName), req("port", &TailscaleStatus::port));
}

auto halvery::SetupStatus::Engine::wireFields()
{
    using namespace wire;
    return std::make_tuple(req("installed", &Engine::installed), req("signedIn", &Engine::signedIn),
        opt("signInCommand", &Engine::signInCommand));
}

auto halvery::SetupStatus::wireFields()
{
    using namespace wire;
    // The nested engine record has a field list and codec of its own.
    return std::make_tuple(req("engine", &SetupStatus::engine), opt("relay", &SetupStatus::relay));
}

HALVERY_WIRE_CODEC(halvery::PairingGrant)
HALVERY_WIRE_CODEC(halvery::PairingCode)
HALVERY_WIRE_CODEC(halvery::PairedDevice)
HALVERY_WIRE_CODEC(halvery::TailscaleStatus)
HALVERY_WIRE_CODEC(halvery::SetupStatus::Engine)
HALVERY_WIRE_CODEC(halvery::SetupStatus)
