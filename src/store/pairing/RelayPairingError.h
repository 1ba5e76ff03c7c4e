#pragma once

// Why pairing with a server over its relay failed, with the text shown to
// the user for each case.

#include "net/relay/PairingOfferError.h"
#include "net/relay/RelayChannelError.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <exception>
#include <variant>

namespace halvery {

class RelayPairingError : public std::exception
{
public:
    enum class Kind {
        offer, // the pairing link itself was refused
        channel, // the encrypted channel could not be opened or was lost
        server, // the server refused the pairing; the payload is the text to show
    };

    static RelayPairingError offer(PairingOfferError error) { return RelayPairingError(error); }
    static RelayPairingError channel(RelayChannelError error) { return RelayPairingError(error); }
    static RelayPairingError server(QString text) { return RelayPairingError(std::move(text)); }

    [[nodiscard]] Kind kind() const { return Kind(m_payload.index()); }
    [[nodiscard]] const PairingOfferError *offerError() const { return std::get_if<PairingOfferError>(&m_payload); }
    [[nodiscard]] const RelayChannelError *channelError() const { return std::get_if<RelayChannelError>(&m_payload); }
    [[nodiscard]] const QString *serverText() const { return std::get_if<QString>(&m_payload); }

    // The text shown to the user.
    [[nodiscard]] QString message() const;
    const char *what() const noexcept override;

    bool operator==(const RelayPairingError &other) const { return m_payload == other.m_payload; }

private:
    using Payload = std::variant<PairingOfferError, RelayChannelError, QString>;
    explicit RelayPairingError(Payload payload)
        : m_payload(std::move(payload))
    {
    }

    Payload m_payload;
    mutable QByteArray m_what;
};

} // namespace halvery
