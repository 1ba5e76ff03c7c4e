/*
 * Tells pairing links from other text by their prefix and leaves the verdict on a link to
 * PairingOffer::parse.
 */
#include "net/relay/PairingLinks.h"

namespace halvery::PairingLinks {

Input classify(const QString &text, double nowMs)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1String("halvery://pair"), Qt::CaseInsensitive))
        return { Address {} };
    const PairingOfferResult result = PairingOffer::parse(trimmed, nowMs);
    if (const auto *error = std::get_if<PairingOfferError>(&result))
        return { PairingError { *error } };
    return { Pairing { std::get<PairingOffer>(result) } };
}

} // namespace halvery::PairingLinks
