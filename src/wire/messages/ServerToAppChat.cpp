// The "chat" message's two forms: the whole or merged chat, and the tail
// after a reset with what lies before it.

#include "wire/messages/ServerToAppChat.h"

#include "wire/coding/WireRecordCodec.h"

namespace halvery {

using namespace wire;

namespace {

// Each instantiation compiles just the branch that fits its object type, so the caller below can
// stay one function for both sources.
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
    // This reads the fields of Chat's wireFields before the form is known, so `id`, `items` and
    // `reset` are demanded of both forms.
    Chat chat = decodeChatCase(object);
    if (!chat.reset)
        return { std::move(chat) };
    // With `reset` true, {"earlierRows": 0} still selects the tail, because only an absent or null
    // value counts as missing. A reset without the key stays a Chat whose `reset` is true. Without
    // a reset, the key is never looked at.
    const auto earlierRows = object.value(QLatin1String("earlierRows"));
    if (earlierRows.isUndefined() || earlierRows.isNull())
        return { std::move(chat) };
    // the tail form; `id` and `items` are already read
    halvery::ChatTail tail;
    // `chat` is moved from here on, so no later path may return it.
    tail.id = std::move(chat.id);
    tail.items = std::move(chat.items);
    // The tail's own keys are read one by one here, while encoding goes through
    // halvery::ChatTail::wireFields. A field added to that table alone would be written but not
    // read back.
    tail.earlierRows = atKey(QLatin1String("earlierRows"), [&] { return decodeValue<qint64>(earlierRows); });
    const auto prompts = object.value(QLatin1String("earlierPrompts"));
    if (!prompts.isUndefined() && !prompts.isNull())
        tail.earlierPrompts = atKey(QLatin1String("earlierPrompts"), [&] { return decodeValue<QStringList>(prompts); });
    const auto runs = object.value(QLatin1String("earlierRuns"));
    if (!runs.isUndefined() && !runs.isNull())
        tail.earlierRuns = atKey(QLatin1String("earlierRuns"), [&] { return decodeValue<QList<ChatItem>>(runs); });
    // Two types share the name: the message alternative ServerToApp::ChatTail wraps the record
    // halvery::ChatTail in its `tail` member.
    return { ServerToApp::ChatTail { std::move(tail) } };
}

} // namespace

ServerToApp ServerToApp::decodeChat(const QJsonObject &object)
{
    return decodeChatFrom(object);
}

QJsonObject ServerToApp::encodeChat(const ServerToApp &message)
{
    // The message must hold one of the two chat alternatives; with another one the result would
    // carry nothing but the tag.
    QJsonObject object;
    if (const auto *chat = std::get_if<Chat>(&message.value)) {
        object = Codec<Chat>::encodeObject(*chat);
    } else if (const auto *tail = std::get_if<ChatTail>(&message.value)) {
        object = Codec<halvery::ChatTail>::encodeObject(tail->tail);
        // The tail record has no `reset` member, yet decoding needs the key to recognise the tail
        // form, so it is added by hand.
        object.insert(QLatin1String("reset"), true);
    }
    object.insert(QLatin1String("type"), QStringLiteral("chat"));
    return object;
}

} // namespace halvery

namespace halvery::wire {

ServerToApp decodeChatDom(const DomValue &object)
{
    return decodeChatFrom(object);
}

} // namespace halvery::wire

// The JSON forms of the records only the "chat" message carries.

auto halvery::ChatTail::wireFields()
{
    using namespace wire;
    using T = ChatTail;
    // An empty `earlierRuns` is left out when written; `earlierPrompts` does not carry that flag.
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

HALVERY_WIRE_CODEC(halvery::ChatTail)
HALVERY_WIRE_CODEC(halvery::ChatPage)
HALVERY_WIRE_CODEC(halvery::server_to_app::Chat)
HALVERY_WIRE_CODEC(halvery::server_to_app::ChatTail)
