#include "net/relay/ScannedPairing.h"

#include "net/relay/LinkComponents.h"
#include "net/relay/PairingLinks.h"

namespace halvery {

bool ScannedPairing::isDirectLink(const QString &text)
{
    const auto parts = LinkComponents::split(text);
    if (!parts || !parts->scheme || parts->scheme->toLower() != QLatin1String("halvery"))
        return false;
    if (!parts->host || parts->host->toLower() != QLatin1String("pair"))
        return false;
    bool hasUrl = false;
    bool hasCode = false;
    for (const auto &item : parts->queryItems.value_or(QList<LinkComponents::QueryItem>())) {
        hasUrl = hasUrl || item.name == QLatin1String("url");
        hasCode = hasCode || item.name == QLatin1String("code");
    }
    return hasUrl && hasCode;
}

ScannedPairing ScannedPairing::classify(const QString &text, double nowMs)
{
    // The link is read as every other place reads it (the add-server field,
    // links the desktop opens): what the parser takes is taken here too.
    const QString trimmed = text.trimmed();
    const PairingLinks::Input input = PairingLinks::classify(trimmed, nowMs);
    if (const auto *pairing = std::get_if<PairingLinks::Pairing>(&input.value))
        return { Relay { pairing->offer } };
    const auto *refused = std::get_if<PairingLinks::PairingError>(&input.value);
    const PairingOfferError error = refused ? refused->error : PairingOfferError::notHalvery;
    // A refused link that names a server and a code is one of the older scheme.
    if (error == PairingOfferError::notHalvery && isDirectLink(trimmed)) {
        return { Failure { QStringLiteral("This QR code comes from an older Halvery. Update the app on the computer, then scan the "
                                          "QR code in Settings > Pairing.") } };
    }
    return { Failure { pairingOfferErrorText(error) } };
}

} // namespace halvery
