#pragma once

#include <QtCore/QString>

namespace halvery {

// Why a pairing link is refused.
enum class PairingOfferError {
    needsUpdate, // a newer link format than this client reads
    expired,
    notHalvery, // not a valid pairing link of this product
};

// The text shown to the user wherever an offer error appears.
[[nodiscard]] QString pairingOfferErrorText(PairingOfferError error);

} // namespace halvery
