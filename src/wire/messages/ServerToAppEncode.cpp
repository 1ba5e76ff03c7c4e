// Writing and hashing a server message, with its "type" tag.

#include "wire/messages/ServerToApp.h"

#include "wire/coding/WireRecordCodec.h"

namespace halvery::wire {

QJsonObject Codec<ServerToApp>::encodeObject(const ServerToApp &message)
{
    return std::visit(
        [&](const auto &alt) -> QJsonObject {
            using Alt = std::decay_t<decltype(alt)>;
            // Both chat alternatives pass the whole message on, because encodeChat looks at the
            // variant itself to choose the form.
            if constexpr (std::is_same_v<Alt, ServerToApp::Chat> || std::is_same_v<Alt, ServerToApp::ChatTail>) {
                return ServerToApp::encodeChat(message);
            } else if constexpr (std::is_same_v<Alt, ServerToApp::Unknown>) {
                // Just the tag is written back for an unknown message.
                QJsonObject object;
                object.insert(QLatin1String("type"), alt.tag);
                return object;
            } else {
                // The tag goes in after the fields. QJsonObject::insert replaces an existing key,
                // so a record field named "type" would lose its value.
                QJsonObject object = Codec<Alt>::encodeObject(alt);
                object.insert(QLatin1String("type"), QString::fromLatin1(Alt::kTag));
                return object;
            }
        },
        message.value);
}

} // namespace halvery::wire

HALVERY_WIRE_HASH(halvery::ServerToApp)
