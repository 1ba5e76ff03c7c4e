// Reading a server message by its "type" tag. Writing it is in
// ServerToAppEncode.cpp; the two "chat" forms are in ServerToAppChat.cpp.

#include "wire/messages/ServerToApp.h"
#include "wire/messages/ServerToAppChat.h"

#include "wire/coding/WireRecordCodec.h"

namespace halvery {

using namespace wire;

// The tag follows from the alternative's type, except for Unknown, which returns the tag it was
// given.
QString ServerToApp::type() const
{
    return std::visit(
        [](const auto &message) -> QString {
            using M = std::decay_t<decltype(message)>;
            if constexpr (std::is_same_v<M, Unknown>)
                return message.tag;
            else
                return tagOf<M>();
        },
        value);
}

} // namespace halvery

namespace halvery::wire {

ServerToApp Codec<ServerToApp>::decodeObject(const QJsonObject &object)
{
    // An absent tag and one of the wrong kind give different errors: {} reports "is missing",
    // while {"type": null} reports "expected a string", since null is not undefined.
    const QJsonValue tagValue = object.value(QLatin1String("type"));
    if (!tagValue.isString())
        throw DecodeError(QStringLiteral("type"),
            tagValue.isUndefined() ? QStringLiteral("is missing")
                                   : QStringLiteral("expected a string, found %1").arg(jsonTypeName(tagValue)));
    const QString tag = tagValue.toString();
    // One tag stands for two alternatives here, so the other fields must decide, and "chat" is
    // handled before the table lookup.
    if (tag == QLatin1String("chat"))
        return ServerToApp::decodeChat(object);
    const auto &table
        = detail::tagTable<ServerToApp>(std::make_index_sequence<std::variant_size_v<ServerToApp::Variant>>());
    const auto it = table.constFind(tag);
    // An unrecognised tag is no error: it becomes an unknown message. An empty tag goes the same
    // way, even if the table has an entry under the empty string.
    if (it == table.constEnd() || tag.isEmpty())
        return ServerToApp::unknownTag(tag, object);
    return (*it)(object);
}

// These are the steps of decodeObject for a parsed document; a change to the tag rules must be
// made in both.
ServerToApp Codec<ServerToApp>::decodeDom(const DomValue &v)
{
    if (!v.isObject())
        failType("an object", v);
    const DomValue tagValue = v.value(QLatin1String("type"));
    if (!tagValue.isString())
        throw DecodeError(QStringLiteral("type"),
            tagValue.isUndefined() ? QStringLiteral("is missing")
                                   : QStringLiteral("expected a string, found %1").arg(jsonTypeName(tagValue)));
    const QString tag = tagValue.toString();
    if (tag == QLatin1String("chat"))
        return decodeChatDom(v);
    const auto &table
        = detail::tagTableDom<ServerToApp>(std::make_index_sequence<std::variant_size_v<ServerToApp::Variant>>());
    const auto it = table.constFind(tag);
    // The conversion to a QJsonObject happens just for unknown tags; known ones decode straight
    // from the parsed document.
    if (it == table.constEnd() || tag.isEmpty())
        return ServerToApp::unknownTag(tag, v.toJson().toObject());
    return (*it)(v);
}

ServerToApp Codec<ServerToApp>::decode(const QJsonValue &v)
{
    // Without this check a number or an array would turn into an empty object in toObject() and be
    // reported as a missing "type".
    if (!v.isObject())
        failType("an object", v);
    return decodeObject(v.toObject());
}

} // namespace halvery::wire

auto halvery::server_to_app::Unknown::wireFields()
{
    return std::make_tuple(wire::req("type", &Unknown::tag));
}

HALVERY_WIRE_CODEC(halvery::server_to_app::Unknown)
