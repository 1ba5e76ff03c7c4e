#pragma once

#include "net/relay/PairingOffer.h"

#include <variant>

namespace halvery {

// Text the user pasted or scanned: an offer for relay pairing, or the message
// that says why it cannot be used.
struct ScannedPairing
{
    struct Relay
    {
        PairingOffer offer;
        bool operator==(const Relay &) const = default;
    };
    struct Failure
    {
        QString message;
        bool operator==(const Failure &) const = default;
    };

    using Variant = std::variant<Relay, Failure>;
    Variant value;
    bool operator==(const ScannedPairing &) const = default;

    [[nodiscard]] static ScannedPairing classify(const QString &text, double nowMs);

private:
    // A link of the older pairing scheme that named a server and a code.
    [[nodiscard]] static bool isDirectLink(const QString &text);
};

} // namespace halvery
