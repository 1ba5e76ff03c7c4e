#pragma once

#include "net/relay/PairingOffer.h"

#include <variant>

namespace halvery::PairingLinks {

// What a text that may be a pairing link is.
struct Pairing // a valid pairing link
{
    PairingOffer offer;
    bool operator==(const Pairing &) const = default;
};
struct PairingError // looks like a pairing link but is refused
{
    PairingOfferError error;
    bool operator==(const PairingError &) const = default;
};
struct Address // anything else: a server address or another link
{
    bool operator==(const Address &) const = default;
};

struct Input
{
    using Variant = std::variant<Pairing, PairingError, Address>;
    Variant value;
    bool operator==(const Input &) const = default;
};

// Any text that starts with "halvery://pair" in any letter case is judged by
// the pairing link parser (and so is never an address). Pure.
[[nodiscard]] Input classify(const QString &text, double nowMs);

} // namespace halvery::PairingLinks
