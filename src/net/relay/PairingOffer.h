#pragma once

#include "net/relay/PairingOfferError.h"
#include "net/relay/RelayRoute.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>
#include <variant>

namespace halvery {

struct PairingOffer;
// Either the offer of a link or why the link is refused.
using PairingOfferResult = std::variant<PairingOffer, PairingOfferError>;

// A one-time pairing offer read from a "halvery://pair?…" link: the relay
// route of the server, the one-time secret that authorises the pairing, the
// offer's expiry and the name of the computer that issued it.
struct PairingOffer
{
    RelayRoute route;
    QString secret; // 22 characters of unpadded base64url (16 bytes)
    double expiresAt = 0; // ms since 1970
    std::optional<QString> macName;

    bool operator==(const PairingOffer &) const = default;
    [[nodiscard]] const QString &id() const { return secret; }

    // Trims whitespace and newlines at both ends, then parses the rest as a
    // link. Pure: `nowMs` is the current time in ms since 1970.
    [[nodiscard]] static PairingOfferResult parse(const QString &text, double nowMs);
    // A QUrl has lost the letter case of its scheme and host: callers that
    // hold the link's text pass the text.
    [[nodiscard]] static PairingOfferResult parse(const QUrl &url, double nowMs);

    // Validators of the link's values (exposed for tests).
    [[nodiscard]] static std::optional<quint64> decimalInteger(const QString &text);
    [[nodiscard]] static bool isValidPort(const QString &text);
    [[nodiscard]] static bool isDNSName(const QString &text);
    [[nodiscard]] static bool isValidRelay(const QString &text);
    [[nodiscard]] static bool isRoomId(const QString &text);
    [[nodiscard]] static std::optional<QString> macNameFrom(const std::optional<QString> &value);

private:
    [[nodiscard]] static PairingOfferResult parseLink(const QString &link, double nowMs);
};

inline size_t qHash(const PairingOffer &offer, size_t seed = 0)
{
    return qHashMulti(
        seed, offer.route, offer.secret, offer.expiresAt, offer.macName.value_or(QString()), offer.macName.has_value());
}

// The number of user-perceived characters (grapheme clusters) of a text.
[[nodiscard]] qsizetype perceivedLength(const QString &text);

} // namespace halvery
