/*
 * Turns a stored exception into one line of text for logs.
 */
#include "net/api/PeersAPI.h"

namespace halvery {

QString describePeerError(const std::exception_ptr &error)
{
    try {
        // Rethrowing a null pointer is undefined behaviour, so null falls through to "unknown
        // error".
        if (error)
            std::rethrow_exception(error);
    } catch (const wire::DecodeError &e) {
        return QStringLiteral("decoding %1").arg(e.description());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

} // namespace halvery
