/*
 * Turns failed calls into text for the user. An error's kind decides first, then its status, and
 * the stored message serves when neither has a text of its own. The free functions take an
 * exception pointer and rethrow it to learn its type. The banner starts from the text found that
 * way, then keeps it whole or trims it and adds a hint about the server.
 */
#include "net/ServerError.h"

#include "net/NetworkError.h"

#include <QtCore/QHash>

namespace halvery {

QString ServerError::userFacingMessage() const
{
    if (m_kind == Kind::Unreachable)
        return QStringLiteral(
            "Can't reach the server. Check that it runs on the computer and the address in Settings, then try again.");
    if (m_kind == Kind::UnreadableReply)
        return QStringLiteral("The server sent an unreadable reply");
    if (m_kind == Kind::UndecodableReply)
        return QStringLiteral("The server sent a compressed reply that could not be decompressed");
    // For this kind the status is a byte count, so it must be handled before the HTTP tests below,
    // where a limit of 401 would read as an unpaired device. The division rounds down: 8388608
    // bytes show as 8 MB, 1572864 as 1 MB.
    if (m_kind == Kind::ReplyTooLarge)
        return QStringLiteral("The server's reply is larger than %1 MB, more than the app reads.")
            .arg(m_status / (1024 * 1024));
    if (m_status == 401)
        return QStringLiteral("This device is not paired with the server. Open Settings > Pairing.");
    if (m_status >= 500 && m_status <= 599)
        return QStringLiteral("The server had a problem (%1). Try again.").arg(m_status);
    return m_message;
}

const char *ServerError::what() const noexcept
{
    // The bytes are kept in the object because the returned pointer refers to them. It stays
    // usable until the next call of what() on this object or the object's end.
    m_what = userFacingMessage().toUtf8();
    return m_what.constData();
}

QString ServerError::standardPhrase(int status)
{
    static const QHash<int, const char *> phrases = {
        { 400, "bad request" },
        { 401, "unauthorized" },
        { 402, "payment required" },
        { 403, "forbidden" },
        { 404, "not found" },
        { 405, "method not allowed" },
        { 406, "unacceptable" },
        { 407, "proxy authentication required" },
        { 408, "request timed out" },
        { 409, "conflict" },
        { 410, "no longer exists" },
        { 411, "length required" },
        { 412, "precondition failed" },
        { 413, "request too large" },
        { 414, "requested URL too long" },
        { 415, "unsupported media type" },
        { 416, "requested range not satisfiable" },
        { 417, "expectation failed" },
        { 422, "unprocessable entity" },
        { 428, "precondition required" },
        { 429, "too many requests" },
        { 431, "request header fields too large" },
        { 500, "internal server error" },
        { 501, "unimplemented" },
        { 502, "bad gateway" },
        { 503, "service unavailable" },
        { 504, "gateway timed out" },
        { 505, "unsupported version" },
    };
    // An exact entry wins over the ranges below: 404 gives "not found", 418 has no entry and falls
    // to "client error", and 600 lies outside every range and gives "HTTP 600".
    if (const auto it = phrases.constFind(status); it != phrases.constEnd())
        return QString::fromLatin1(it.value());
    if (status >= 100 && status < 200)
        return QStringLiteral("informational");
    if (status >= 200 && status < 300)
        return QStringLiteral("success");
    if (status >= 300 && status < 400)
        return QStringLiteral("redirected");
    if (status >= 400 && status < 500)
        return QStringLiteral("client error");
    if (status >= 500 && status < 600)
        return QStringLiteral("server error");
    return QStringLiteral("HTTP %1").arg(status);
}

QString userFacingMessage(const std::exception_ptr &error)
{
    // Rethrowing a null pointer is undefined, so no error gives an empty text here.
    if (!error)
        return {};
    try {
        // The handlers run from special to general. A ServerError is also a std::exception, so the
        // general handler would take it if it stood first.
        std::rethrow_exception(error);
    } catch (const ServerError &e) {
        return e.userFacingMessage();
    } catch (const NetworkError &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}

QString failureBanner(const QString &action, const std::exception_ptr &error)
{
    const QString message = userFacingMessage(error);
    bool keepText = false;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ServerError &e) {
        keepText = e.kind() == ServerError::Kind::Unreachable || e.status() == 401 || e.status() == 410
            || (e.status() >= 500 && e.status() <= 599);
    } catch (const NetworkError &e) {
        // A call refused before it went out: the server is not at fault.
        keepText = e.code() == NetworkError::BadURL;
    } catch (...) {
    }
    // Both values go into one arg() call, which replaces them in a single pass, so a "%2" inside
    // the action is not taken for a placeholder.
    if (keepText)
        return QStringLiteral("Could not %1: %2").arg(action, message);
    // The longer banner brings its own full stop, so end marks and blanks are cut from both sides:
    // "Not found. " becomes "Not found". Testing begin < end keeps a text made only of such
    // characters from being read out of range; it ends up empty.
    qsizetype begin = 0;
    qsizetype end = message.size();
    const auto trimmed = [](QChar c) { return c == u'.' || c == u'!' || c == u'?' || c == u' ' || c == u'\n'; };
    while (begin < end && trimmed(message.at(begin)))
        ++begin;
    while (end > begin && trimmed(message.at(end - 1)))
        --end;
    return QStringLiteral("Could not %1: %2. Check that the server runs on the computer, then try again.")
        .arg(action, message.mid(begin, end - begin));
}

} // namespace halvery
