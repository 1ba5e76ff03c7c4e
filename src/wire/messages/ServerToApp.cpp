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

ServerToApp ServerToApp::decodeChat(const QJsonObject &object)
{
    Chat chat = Codec<Chat>::decodeObject(object);
    if (!chat.reset)
        return { std::move(chat) };
    const QJsonValue earlierRows = object.value(QLatin1String("earlierRows"));
    if (earlierRows.isUndefined() || earlierRows.isNull())
        return { std::move(chat) };
    // the tail form; `id` and `items` are already read
    halvery::ChatTail tail;
    tail.id = std::move(chat.id);
    tail.items = std::move(chat.items);
    tail.earlierRows = atKey(QLatin1String("earlierRows"), [&] { return decodeValue<qint64>(earlierRows); });
    const QJsonValue prompts = object.value(QLatin1String("earlierPrompts"));
    if (!prompts.isUndefined() && !prompts.isNull())
        tail.earlierPrompts = atKey(QLatin1String("earlierPrompts"), [&] { return decodeValue<QStringList>(prompts); });
    const QJsonValue runs = object.value(QLatin1String("earlierRuns"));
    if (!runs.isUndefined() && !runs.isNull())
        tail.earlierRuns = atKey(QLatin1String("earlierRuns"), [&] { return decodeValue<QList<ChatItem>>(runs); });
    return { ChatTail { std::move(tail) } };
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

auto halvery::server_to_app::Hello::wireFields()
{
    using namespace wire;
    using T = Hello;
    return std::make_tuple(flat(&T::hello));
}

auto halvery::server_to_app::Sessions::wireFields()
{
    using namespace wire;
    using T = Sessions;
    return std::make_tuple(req("sessions", &T::sessions));
}

auto halvery::server_to_app::Routines::wireFields()
{
    using namespace wire;
    using T = Routines;
    return std::make_tuple(req("routines", &T::routines));
}

auto halvery::server_to_app::Session::wireFields()
{
    using namespace wire;
    using T = Session;
    return std::make_tuple(req("session", &T::session));
}

auto halvery::server_to_app::Commands::wireFields()
{
    using namespace wire;
    using T = Commands;
    return std::make_tuple(req("id", &T::id), req("commands", &T::commands));
}

auto halvery::server_to_app::Board::wireFields()
{
    using namespace wire;
    using T = Board;
    return std::make_tuple(req("board", &T::board));
}

auto halvery::server_to_app::BoardNone::wireFields()
{
    using namespace wire;
    using T = BoardNone;
    return std::make_tuple(req("id", &T::id));
}

auto halvery::server_to_app::ChatPage::wireFields()
{
    using namespace wire;
    using T = ChatPage;
    return std::make_tuple(flat(&T::page));
}

auto halvery::server_to_app::PromptRestored::wireFields()
{
    using namespace wire;
    using T = PromptRestored;
    return std::make_tuple(req("id", &T::id), req("text", &T::text),
        def("images", &T::images, QList<ChatImage> {}, Enc::OmitEmpty),
        def("files", &T::files, QList<ChatFile> {}, Enc::OmitEmpty));
}

auto halvery::server_to_app::SessionForked::wireFields()
{
    using namespace wire;
    using T = SessionForked;
    return std::make_tuple(req("id", &T::id), req("session", &T::session), req("text", &T::text),
        def("images", &T::images, QList<ChatImage> {}, Enc::OmitEmpty),
        def("files", &T::files, QList<ChatFile> {}, Enc::OmitEmpty));
}

auto halvery::server_to_app::SessionBranched::wireFields()
{
    using namespace wire;
    using T = SessionBranched;
    return std::make_tuple(req("id", &T::id), req("session", &T::session));
}

auto halvery::server_to_app::Permission::wireFields()
{
    using namespace wire;
    using T = Permission;
    return std::make_tuple(req("request", &T::request));
}

auto halvery::server_to_app::PermissionClosed::wireFields()
{
    using namespace wire;
    using T = PermissionClosed;
    return std::make_tuple(req("id", &T::id), req("requestId", &T::requestId));
}

auto halvery::server_to_app::TurnEnded::wireFields()
{
    using namespace wire;
    using T = TurnEnded;
    return std::make_tuple(req("id", &T::id), req("isError", &T::isError));
}

auto halvery::server_to_app::Run::wireFields()
{
    using namespace wire;
    using T = Run;
    return std::make_tuple(req("run", &T::run));
}

auto halvery::server_to_app::Runs::wireFields()
{
    using namespace wire;
    using T = Runs;
    return std::make_tuple(req("id", &T::id), req("runs", &T::runs));
}

auto halvery::server_to_app::Draft::wireFields()
{
    using namespace wire;
    using T = Draft;
    return std::make_tuple(req("id", &T::id), req("text", &T::text), req("updatedAt", &T::updatedAt),
        opt("clientId", &T::clientId), def("images", &T::images, QList<ChatImage> {}, Enc::OmitEmpty),
        def("files", &T::files, QList<ChatFile> {}, Enc::OmitEmpty));
}

auto halvery::server_to_app::DraftAppend::wireFields()
{
    using namespace wire;
    using T = DraftAppend;
    return std::make_tuple(req("id", &T::id), req("text", &T::text), req("updatedAt", &T::updatedAt));
}

auto halvery::server_to_app::Limits::wireFields()
{
    using namespace wire;
    using T = Limits;
    return std::make_tuple(req("limits", &T::limits));
}

auto halvery::server_to_app::Awake::wireFields()
{
    using namespace wire;
    using T = Awake;
    return std::make_tuple(req("awake", &T::awake));
}

auto halvery::server_to_app::ToolSummaries::wireFields()
{
    using namespace wire;
    using T = ToolSummaries;
    return std::make_tuple(req("enabled", &T::enabled));
}

auto halvery::server_to_app::Diagnostics::wireFields()
{
    using namespace wire;
    using T = Diagnostics;
    return std::make_tuple(req("enabled", &T::enabled), req("changedAt", &T::changedAt));
}

auto halvery::server_to_app::NoticesHidden::wireFields()
{
    using namespace wire;
    using T = NoticesHidden;
    return std::make_tuple(req("kinds", &T::kinds));
}

auto halvery::server_to_app::SidebarOrder::wireFields()
{
    using namespace wire;
    using T = SidebarOrder;
    return std::make_tuple(req("order", &T::order));
}

auto halvery::server_to_app::BoardConfig::wireFields()
{
    using namespace wire;
    using T = BoardConfig;
    return std::make_tuple(req("config", &T::config));
}

auto halvery::server_to_app::McpServers::wireFields()
{
    using namespace wire;
    using T = McpServers;
    return std::make_tuple(req("id", &T::id), req("servers", &T::servers), opt("reconnect", &T::reconnect));
}

auto halvery::server_to_app::HooksListing::wireFields()
{
    using namespace wire;
    using T = HooksListing;
    return std::make_tuple(req("id", &T::id), req("listing", &T::listing));
}

auto halvery::server_to_app::PushDelay::wireFields()
{
    using namespace wire;
    using T = PushDelay;
    return std::make_tuple(req("delayMinutes", &T::delayMinutes));
}

auto halvery::server_to_app::PushTestResult::wireFields()
{
    using namespace wire;
    using T = PushTestResult;
    return std::make_tuple(flat(&T::result));
}

auto halvery::server_to_app::ScriptOutput::wireFields()
{
    using namespace wire;
    using T = ScriptOutput;
    return std::make_tuple(flat(&T::chunk));
}

auto halvery::server_to_app::WaitingDue::wireFields()
{
    using namespace wire;
    using T = WaitingDue;
    return std::make_tuple(flat(&T::due));
}

auto halvery::server_to_app::Error::wireFields()
{
    using namespace wire;
    using T = Error;
    return std::make_tuple(req("message", &T::message), opt("id", &T::id));
}

auto halvery::server_to_app::PairingCodeUsed::wireFields()
{
    using namespace wire;
    using T = PairingCodeUsed;
    return std::make_tuple(flat(&T::used));
}

HALVERY_WIRE_CODEC(halvery::ChatTail)
HALVERY_WIRE_CODEC(halvery::ChatPage)
HALVERY_WIRE_CODEC(halvery::server_to_app::Chat)
HALVERY_WIRE_CODEC(halvery::server_to_app::ChatTail)
HALVERY_WIRE_CODEC(halvery::server_to_app::Unknown)
HALVERY_WIRE_CODEC(halvery::server_to_app::Hello)
HALVERY_WIRE_CODEC(halvery::server_to_app::Sessions)
HALVERY_WIRE_CODEC(halvery::server_to_app::Routines)
HALVERY_WIRE_CODEC(halvery::server_to_app::Session)
HALVERY_WIRE_CODEC(halvery::server_to_app::Commands)
HALVERY_WIRE_CODEC(halvery::server_to_app::Board)
HALVERY_WIRE_CODEC(halvery::server_to_app::BoardNone)
HALVERY_WIRE_CODEC(halvery::server_to_app::ChatPage)
HALVERY_WIRE_CODEC(halvery::server_to_app::PromptRestored)
HALVERY_WIRE_CODEC(halvery::server_to_app::SessionForked)
HALVERY_WIRE_CODEC(halvery::server_to_app::SessionBranched)
HALVERY_WIRE_CODEC(halvery::server_to_app::Permission)
HALVERY_WIRE_CODEC(halvery::server_to_app::PermissionClosed)
HALVERY_WIRE_CODEC(halvery::server_to_app::TurnEnded)
HALVERY_WIRE_CODEC(halvery::server_to_app::Run)
HALVERY_WIRE_CODEC(halvery::server_to_app::Runs)
HALVERY_WIRE_CODEC(halvery::server_to_app::Draft)
HALVERY_WIRE_CODEC(halvery::server_to_app::DraftAppend)
HALVERY_WIRE_CODEC(halvery::server_to_app::Limits)
HALVERY_WIRE_CODEC(halvery::server_to_app::Awake)
HALVERY_WIRE_CODEC(halvery::server_to_app::ToolSummaries)
HALVERY_WIRE_CODEC(halvery::server_to_app::Diagnostics)
HALVERY_WIRE_CODEC(halvery::server_to_app::NoticesHidden)
HALVERY_WIRE_CODEC(halvery::server_to_app::SidebarOrder)
HALVERY_WIRE_CODEC(halvery::server_to_app::BoardConfig)
HALVERY_WIRE_CODEC(halvery::server_to_app::McpServers)
HALVERY_WIRE_CODEC(halvery::server_to_app::HooksListing)
HALVERY_WIRE_CODEC(halvery::server_to_app::PushDelay)
HALVERY_WIRE_CODEC(halvery::server_to_app::PushTestResult)
HALVERY_WIRE_CODEC(halvery::server_to_app::ScriptOutput)
HALVERY_WIRE_CODEC(halvery::server_to_app::WaitingDue)
HALVERY_WIRE_CODEC(halvery::server_to_app::Error)
HALVERY_WIRE_CODEC(halvery::server_to_app::PairingCodeUsed)
HALVERY_WIRE_HASH(halvery::ServerToApp)
