#pragma once

// The state behind the "Pair over the internet" block of a server's pairing
// page: the server's relay status, the current relay pairing offer, the last
// error and whether an offer request runs. The page creates one for its
// lifetime; block() says what the block shows at a given moment.
//
// GUI thread only. Setters notify only on a real change.

#include "net/api/ApiRecords.h"
#include "net/ServerEntry.h"

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <optional>

namespace halvery {

class PairingModel;

class RelayPairingQRModel : public QObject
{
    Q_OBJECT
public:
    explicit RelayPairingQRModel(std::optional<RelayStatusInfo> status = std::nullopt,
        std::optional<RelayPairingOfferInfo> offer = std::nullopt, QObject *parent = nullptr);

    [[nodiscard]] const std::optional<RelayStatusInfo> &status() const { return m_status; }
    void setStatus(std::optional<RelayStatusInfo> status);
    [[nodiscard]] const std::optional<RelayPairingOfferInfo> &offer() const { return m_offer; }
    void setOffer(std::optional<RelayPairingOfferInfo> offer);
    [[nodiscard]] const std::optional<QString> &error() const { return m_error; }
    void setError(std::optional<QString> error);
    [[nodiscard]] bool isRequesting() const { return m_isRequesting; }
    void setRequesting(bool requesting);

    // Asks the server for a new offer; keeps the result in offer() or the
    // failure's text in error(). Never fails; does nothing while a request
    // runs. The previous offer stays until a new one arrives.
    QCoro::Task<void> showQRCode(PairingModel &pairing);
    // The server reported a used pairing code: the shown offer and any error
    // go, so the block falls back to "Show QR code".
    void codeUsed();
    // Calls codeUsed() whenever the pairing model counts a used code.
    void follow(PairingModel &pairing);

    // Whether the block shows at all: the relay status is known and enabled,
    // and the server is not itself reached through a relay.
    [[nodiscard]] static bool showsOffer(
        const std::optional<RelayStatusInfo> &status, const std::optional<ServerEntry> &entry);

    // What the block shows at a moment.
    struct Block
    {
        enum class Content {
            hidden,
            newCode, // a button asking for an offer (first, or after expiry)
            code, // the QR code of the offer with its expiry and copy button
        };
        Content content = Content::hidden;
        // newCode: "Show QR code" / "relay-qr-show", or after expiry "Show a
        // new QR code" / "relay-qr-new"; disabled with a spinner beside it
        // while a request runs.
        QString buttonTitle;
        QString rowID;
        bool buttonEnabled = true;
        bool showsProgress = false;
        // code: the offer, its expiry line ("Expires in 2:05", "Expired") and
        // whether to warn that the server is not on the relay yet.
        std::optional<RelayPairingOfferInfo> offer;
        QString expiryLine;
        bool showsNotConnected = false;
        // The error line under either, when there is one.
        std::optional<QString> error;

        bool operator==(const Block &) const = default;
    };
    [[nodiscard]] Block block(const std::optional<ServerEntry> &entry, double nowMs) const;

    static constexpr const char *kTitle = "Pair over the internet";
    static constexpr const char *kScanHint = "Scan with the phone's camera";
    static constexpr const char *kCopyLink = "Copy link";
    static constexpr const char *kNotConnected = "This computer is not connected to the relay yet";
    static constexpr const char *kImageLabel = "Pairing QR code";

Q_SIGNALS:
    void statusChanged();
    void offerChanged();
    void errorChanged();
    void isRequestingChanged();

private:
    std::optional<RelayStatusInfo> m_status;
    std::optional<RelayPairingOfferInfo> m_offer;
    std::optional<QString> m_error;
    bool m_isRequesting = false;
};

} // namespace halvery
