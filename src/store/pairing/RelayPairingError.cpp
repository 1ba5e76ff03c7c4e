/*
 * Gives each relay pairing failure the one text that the user sees. message() tries the payload's
 * alternatives in turn, and what() serves that same text as bytes to code that knows just
 * std::exception.
 */
#include "store/pairing/RelayPairingError.h"

namespace halvery {

namespace {
QString channelText(const RelayChannelError &error)
{
    using K = RelayChannelError::Kind;
    switch (error.kind()) {
    case K::closed:
        return QStringLiteral("The relay connection closed");
    case K::macOffline:
        return QStringLiteral("The computer is offline");
    case K::roomFull:
        return QStringLiteral("The computer has no free phone slot");
    case K::unknownDevice:
        return QStringLiteral("This device is no longer paired with the computer");
    case K::pairingExpired:
        return QStringLiteral("This QR code expired. Show a new one on the computer");
    case K::pairingLocked:
        return QStringLiteral("Too many pairing attempts. Try again in an hour");
    case K::needsUpdate:
        return QStringLiteral("Update the app to connect to this computer");
    case K::badHandshake:
        return QStringLiteral("The computer refused the connection");
    case K::timeout:
        return QStringLiteral("The computer did not answer");
    }
    // The switch has no default, so a compiler can warn about a kind without a text; a value
    // outside the enum ends here.
    return QStringLiteral("The relay connection closed");
}
} // namespace

QString RelayPairingError::message() const
{
    if (const auto *offer = offerError())
        return pairingOfferErrorText(*offer);
    if (const auto *channel = channelError())
        return channelText(*channel);
    // With offer and channel ruled out, the payload holds the server's text, so the pointer is not
    // null. A further alternative in Payload needs its own branch above.
    return *serverText();
}

const char *RelayPairingError::what() const noexcept
{
    // The bytes live in a member because the returned pointer must outlast this call; the next
    // what() replaces them.
    m_what = message().toUtf8();
    return m_what.constData();
}

} // namespace halvery
