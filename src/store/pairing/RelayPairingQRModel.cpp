/*
 * Keeps the state of one relay QR block and derives from it what to draw. showQRCode() fetches an
 * offer through the pairing model and files the outcome through the setters, whose signals tell
 * the page to ask block() again. block() itself changes nothing and takes the time as an argument,
 * so an offer expires without any signal: the caller has to ask again as time passes. follow()
 * ties the model to the pairing model, so that a used code clears the offer.
 */
#include "store/pairing/RelayPairingQRModel.h"

#include "net/ServerError.h"
#include "store/pairing/PairingCountdown.h"
#include "store/pairing/PairingModel.h"

#include <QtCore/QPointer>

namespace halvery {

RelayPairingQRModel::RelayPairingQRModel(
    std::optional<RelayStatusInfo> status, std::optional<RelayPairingOfferInfo> offer, QObject *parent)
    : QObject(parent)
    , m_status(std::move(status))
    , m_offer(std::move(offer))
{
}

void RelayPairingQRModel::setStatus(std::optional<RelayStatusInfo> status)
{
    if (m_status == status)
        return;
    m_status = std::move(status);
    Q_EMIT statusChanged();
}

void RelayPairingQRModel::setOffer(std::optional<RelayPairingOfferInfo> offer)
{
    if (m_offer == offer)
        return;
    m_offer = std::move(offer);
    Q_EMIT offerChanged();
}

void RelayPairingQRModel::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void RelayPairingQRModel::setRequesting(bool requesting)
{
    if (m_isRequesting == requesting)
        return;
    m_isRequesting = requesting;
    Q_EMIT isRequestingChanged();
}

QCoro::Task<void> RelayPairingQRModel::showQRCode(PairingModel &pairing)
{
    // The flag is tested and set before the first suspension, so a second press during the request
    // ends here.
    if (m_isRequesting)
        co_return;
    // The page may destroy this model while the request is awaited. After the await, members may
    // be touched only once this pointer has proved non-null.
    QPointer<RelayPairingQRModel> self(this);
    setRequesting(true);
    setError(std::nullopt);
    std::optional<RelayPairingOfferInfo> offer;
    std::exception_ptr failure;
    try {
        auto requesting = pairing.relayOffer();
        offer = co_await requesting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // No offer means that the request threw, so failure is set. The error path leaves the previous
    // offer in place.
    if (offer)
        self->setOffer(std::move(offer));
    else
        self->setError(userFacingMessage(failure));
    // Cleared last, so whoever reacts to this change already finds the new offer or error.
    self->setRequesting(false);
}

void RelayPairingQRModel::codeUsed()
{
    setOffer(std::nullopt);
    setError(std::nullopt);
}

void RelayPairingQRModel::follow(PairingModel &pairing)
{
    connect(&pairing, &PairingModel::codeUsedRevisionChanged, this, &RelayPairingQRModel::codeUsed);
}

bool RelayPairingQRModel::showsOffer(
    const std::optional<RelayStatusInfo> &status, const std::optional<ServerEntry> &entry)
{
    // A missing entry counts as a server that is not relayed; a missing status hides the block.
    return status && status->enabled && (!entry || !entry->relay);
}

RelayPairingQRModel::Block RelayPairingQRModel::block(const std::optional<ServerEntry> &entry, double nowMs) const
{
    Block block;
    if (!showsOffer(m_status, entry))
        return block;
    block.error = m_error;
    // The comparison is strict: an offer with expiresAt 60000 shows its code at 59999 and the
    // button at 60000.
    if (m_offer && m_offer->expiresAt > nowMs) {
        block.content = Block::Content::code;
        block.offer = m_offer;
        block.expiryLine = PairingCountdown::expiryText(m_offer->expiresAt, nowMs);
        block.showsNotConnected = !m_offer->relayConnected;
        return block;
    }
    block.content = Block::Content::newCode;
    // An offer still held at this point has expired, which is what selects the "new" wording and
    // row.
    block.buttonTitle = m_offer ? QStringLiteral("Show a new QR code") : QStringLiteral("Show QR code");
    block.rowID = m_offer ? QStringLiteral("relay-qr-new") : QStringLiteral("relay-qr-show");
    block.buttonEnabled = !m_isRequesting;
    block.showsProgress = m_isRequesting;
    return block;
}

} // namespace halvery
