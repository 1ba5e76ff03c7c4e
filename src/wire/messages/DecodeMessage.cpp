#include "wire/messages/DecodeMessage.h"

namespace halvery {

Q_LOGGING_CATEGORY(lcWireMessages, "io.corbelt.quorvane.net")

std::optional<ServerToApp> decodeMessage(const QByteArray &frame)
{
    try {
        return wire::decodeJson<ServerToApp>(frame);
    } catch (const wire::DecodeError &e) {
        qCCritical(lcWireMessages, "Skipped undecodable message (%ld bytes): %s", long(frame.size()),
            qUtf8Printable(e.description()));
    }
    return std::nullopt;
}

} // namespace halvery
