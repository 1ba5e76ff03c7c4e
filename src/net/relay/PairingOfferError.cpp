/*
 * Maps each reason for refusing a pairing link to a user-facing sentence; a value that matches no
 * case gets the same text as notHalvery.
 */
#include "net/relay/PairingOfferError.h"

namespace halvery {

QString pairingOfferErrorText(PairingOfferError error)
{
    switch (error) {
    case PairingOfferError::needsUpdate:
        return QStringLiteral("Update Halvery to pair with this computer");
    case PairingOfferError::expired:
        return QStringLiteral("This QR code expired. Show a new one on the computer");
    case PairingOfferError::notHalvery:
        break;
    }
    return QStringLiteral("Not a Halvery pairing code");
}

} // namespace halvery
