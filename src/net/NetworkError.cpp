/*
 * Gives errors their texts and turns a caught exception of whatever type into a log line or a
 * yes/no answer about its code. A description passed at construction wins over the standard text
 * of the code. The functions taking an exception_ptr rethrow it locally to learn its type, and let
 * none of it escape.
 */
#include "net/NetworkError.h"

#include "net/ServerError.h"

#include <typeinfo>

namespace halvery {

NetworkError::NetworkError(Code code, QString description)
    : m_code(code)
    , m_description(std::move(description))
{
}

NetworkError NetworkError::invalidID(const QString &id)
{
    return NetworkError(BadURL,
        id.isEmpty() ? QStringLiteral("An empty id is not valid.")
                     : QStringLiteral("The id “%1” is not valid.").arg(id));
}

QString NetworkError::description() const
{
    return m_description.isEmpty() ? standardDescription(m_code) : m_description;
}

const char *NetworkError::what() const noexcept
{
    // The pointer handed out points into m_what, since the QString from description() is gone on
    // return. It stays valid until the next what() call on this object or the object's end.
    m_what = description().toUtf8();
    return m_what.constData();
}

QString NetworkError::standardDescription(Code code)
{
    switch (code) {
    case Cancelled:
        return QStringLiteral("cancelled");
    case BadURL:
        return QStringLiteral("unsupported URL");
    case TimedOut:
        return QStringLiteral("The request timed out.");
    case CannotFindHost:
        return QStringLiteral("A server with the specified hostname could not be found.");
    case CannotConnectToHost:
        return QStringLiteral("Could not connect to the server.");
    case NetworkConnectionLost:
        return QStringLiteral("The network connection was lost.");
    case NotConnectedToInternet:
        return QStringLiteral("The Internet connection appears to be offline.");
    case BadServerResponse:
        return QStringLiteral("The server returned a bad response.");
    case CannotDecodeContentData:
        return QStringLiteral("The server's reply could not be decompressed.");
    case SecureConnectionRequired:
        return QStringLiteral("A secure connection is required to send the device's token.");
    case DataLengthExceedsMaximum:
        return QStringLiteral("The server's reply is too large.");
    case SecureConnectionFailed:
        return QStringLiteral("A secure connection to the server could not be made.");
    case Unknown:
        // Leaves the switch for the general text below, which also serves a value that matches no
        // enumerator.
        break;
    }
    return QStringLiteral("An unknown error occurred.");
}

QString describeNetworkError(const std::exception &error)
{
    // The known types come first because they carry a code or status; a timeout without its own
    // text reads "NetworkError -1001 (The request timed out.)".
    if (const auto *e = dynamic_cast<const NetworkError *>(&error))
        return QStringLiteral("NetworkError %1 (%2)").arg(int(e->code())).arg(e->description());
    if (const auto *e = dynamic_cast<const ServerError *>(&error))
        return QStringLiteral("ServerError %1 (%2)").arg(e->status()).arg(e->userFacingMessage());
    if (dynamic_cast<const CancelledError *>(&error))
        return QStringLiteral("CancelledError 0 (cancelled)");
    // typeid looks through the reference to the thrown object's real type; its name is spelled as
    // the compiler chooses.
    return QStringLiteral("%1 0 (%2)").arg(QString::fromLatin1(typeid(error).name()), QString::fromUtf8(error.what()));
}

QString describeNetworkError(const std::exception_ptr &error)
{
    // Rethrowing a null pointer is undefined, so it is answered before the try.
    if (!error)
        return QStringLiteral("no error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return describeNetworkError(e);
    } catch (...) {
        // Reached by a thrown value that does not derive from std::exception, such as an int.
        return QStringLiteral("unknown 0 (An unknown error occurred.)");
    }
}

bool isNetworkError(const std::exception_ptr &error, NetworkError::Code code)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const NetworkError &e) {
        return e.code() == code;
    } catch (...) {
        return false;
    }
}

} // namespace halvery
