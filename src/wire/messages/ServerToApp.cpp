#include "wire/messages/ServerToApp.h"

#include "wire/coding/WireRecordCodec.h"

namespace halvery {

ServerToApp::ServerToApp() = default;
ServerToApp::ServerToApp(const ServerToApp &other) = default;
ServerToApp::ServerToApp(ServerToApp &&other) noexcept = default;
ServerToApp &ServerToApp::operator=(const ServerToApp &other) = default;
ServerToApp &ServerToApp::operator=(ServerToApp &&other) noexcept = default;
ServerToApp::~ServerToApp() = default;
bool ServerToApp::operator==(const ServerToApp &other) const = default;


using namespace wire;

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

namespace {

template<class Object>
ServerToApp::Chat decodeChatCase(const Object &object)
{
    if constexpr (std::is_same_v<Object, DomValue>)
        return decodeRecordDom<ServerToApp::Chat>(object);
    else
        return Codec<ServerToApp::Chat>::decodeObject(object);
}

// Both chat forms, from a QJsonObject or a parsed document's object.
template<class Object>
ServerToApp decodeChatFrom(const Object &object)
{
    using Chat = ServerToApp::Chat;
    Chat chat = decodeChatCase(object);
    if (!chat.reset)
        return { std::move(chat) };
    const auto earlierRows = object.value(QLatin1String("earlierRows"));
    if (earlierRows.isUndefined() || earlierRows.isNull())
        return { std::move(chat) };
    // the tail form; `id` and `items` are already read
    halvery::ChatTail tail;
    tail.id = std::move(chat.id);
    tail.items = std::move(chat.items);
    tail.earlierRows = atKey(QLatin1String("earlierRows"), [&] { return decodeValue<qint64>(earlierRows); });
    const auto prompts = object.value(QLatin1String("earlierPrompts"));
    if (!prompts.isUndefined() && !prompts.isNull())
        tail.earlierPrompts = atKey(QLatin1String("earlierPrompts"), [&] { return decodeValue<QStringList>(prompts); });
    const auto runs = object.value(QLatin1String("earlierRuns"));
    if (!runs.isUndefined() && !runs.isNull())
        tail.earlierRuns = atKey(QLatin1String("earlierRuns"), [&] { return decodeValue<QList<ChatItem>>(runs); });
    return { ServerToApp::ChatTail { std::move(tail) } };
}

} // namespace

ServerToApp ServerToApp::decodeChat(const QJsonObject &object)
{
    return decodeChatFrom(object);
}

QJsonObject ServerToApp::encodeChat(const ServerToApp &message)
{
    QJsonObject object;
    if (const auto *chat = std::get_if<Chat>(&message.value)) {
        object = Codec<Chat>::encodeObject(*chat);
    } else if (const auto *tail = std::get_if<ChatTail>(&message.value)) {
        object = Codec<halvery::ChatTail>::encodeObject(tail->tail);
        object.insert(QLatin1String("reset"), true);
    }
    object.insert(QLatin1String("type"), QStringLiteral("chat"));
    return object;
}

} // namespace halvery

namespace halvery::wire {

ServerToApp Codec<ServerToApp>::decodeObject(const QJsonObject &object)
{
    const QJsonValue tagValue = object.value(QLatin1String("type"));
    if (!tagValue.isString())
        throw DecodeError(QStringLiteral("type"),
            tagValue.isUndefined() ? QStringLiteral("is missing")
                                   : QStringLiteral("expected a string, found %1").arg(jsonTypeName(tagValue)));
    const QString tag = tagValue.toString();
    if (tag == QLatin1String("chat"))
        return ServerToApp::decodeChat(object);
    const auto &table
        = detail::tagTable<ServerToApp>(std::make_index_sequence<std::variant_size_v<ServerToApp::Variant>>());
    const auto it = table.constFind(tag);
    if (it == table.constEnd() || tag.isEmpty())
        return ServerToApp::unknownTag(tag, object);
    return (*it)(object);
}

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
        return decodeChatFrom(v);
    const auto &table
        = detail::tagTableDom<ServerToApp>(std::make_index_sequence<std::variant_size_v<ServerToApp::Variant>>());
    const auto it = table.constFind(tag);
    if (it == table.constEnd() || tag.isEmpty())
        return ServerToApp::unknownTag(tag, v.toJson().toObject());
    return (*it)(v);
}

ServerToApp Codec<ServerToApp>::decode(const QJsonValue &v)
{
    if (!v.isObject())
        failType("an object", v);
    return decodeObject(v.toObject());
}

QJsonObject Codec<ServerToApp>::encodeObject(const ServerToApp &message)
{
    return std::visit(
        [&](const auto &alt) -> QJsonObject {
            using Alt = std::decay_t<decltype(alt)>;
            if constexpr (std::is_same_v<Alt, ServerToApp::Chat> || std::is_same_v<Alt, ServerToApp::ChatTail>) {
                return ServerToApp::encodeChat(message);
            } else if constexpr (std::is_same_v<Alt, ServerToApp::Unknown>) {
                QJsonObject object;
                object.insert(QLatin1String("type"), alt.tag);
                return object;
            } else {
                QJsonObject object = Codec<Alt>::encodeObject(alt);
                object.insert(QLatin1String("type"), QString::fromLatin1(Alt::kTag));
                return object;
            }
        },
        message.value);
}

} // namespace halvery::wire

// The JSON forms of the records of this header.

auto halvery::ChatTail::wireFields()
{
    using namespace wire;
    using T = ChatTail;
    return std::make_tuple(req("id", &T::id), req("items", &T::items), req("earlierRows", &T::earlierRows),
        def("earlierPrompts", &T::earlierPrompts, QStringList {}),
        def("earlierRuns", &T::earlierRuns, QList<ChatItem> {}, Enc::OmitEmpty));
}

auto halvery::ChatPage::wireFields()
{
    using namespace wire;
    using T = ChatPage;
    return std::make_tuple(
        req("id", &T::id), req("before", &T::before), req("items", &T::items), req("earlierRows", &T::earlierRows));
}

auto halvery::server_to_app::Chat::wireFields()
{
    using namespace wire;
    using T = Chat;
    return std::make_tuple(req("id", &T::id), req("items", &T::items), req("reset", &T::reset));
}

auto halvery::server_to_app::ChatTail::wireFields()
{
    return std::make_tuple(wire::flat(&ChatTail::tail));
}

auto halvery::server_to_app::Unknown::wireFields()
{
    return std::make_tuple(wire::req("type", &Unknown::tag));
}

HALVERY_WIRE_CODEC(halvery::ChatTail)
HALVERY_WIRE_CODEC(halvery::ChatPage)
HALVERY_WIRE_CODEC(halvery::server_to_app::Chat)
HALVERY_WIRE_CODEC(halvery::server_to_app::ChatTail)
HALVERY_WIRE_CODEC(halvery::server_to_app::Unknown)
HALVERY_WIRE_HASH(halvery::ServerToApp)
