#pragma once

// Everything a session server says over the live socket: one flat JSON object
// per frame, its case named by "type". A case's keys sit beside the tag, or,
// for the flat cases, the keys of its record. An unknown tag reads as
// `Unknown` holding the tag; a known tag with a bad key fails the message.
//
// Two cases share the tag "chat": `ChatTail` when `reset` is true and
// `earlierRows` has a value, `Chat` otherwise.

#include "wire/board/BoardView.h"
#include "wire/chat/ChatItem.h"
#include "wire/session/CommandInfo.h"
#include "wire/board/CommandRunState.h"
#include "wire/server/HooksListing.h"
#include "wire/server/McpServerInfo.h"
#include "wire/messages/NoticeKind.h"
#include "wire/session/PermissionRequest.h"
#include "wire/server/PushRules.h"
#include "wire/server/RoutineInfo.h"
#include "wire/chat/ScriptRun.h"
#include "wire/messages/ServerHello.h"
#include "wire/session/SessionInfo.h"
#include "wire/session/SidebarOrder.h"
#include "wire/session/UsageLimits.h"
#include "wire/board/BoardConfigView.h"

namespace halvery {

// The newest part of a session's chat after a reset, with what lies before
// it. Carried by the "chat" message; not coded on its own.
struct ChatTail
{
    QString id;
    QList<ChatItem> items;
    qint64 earlierRows = 0; // chat rows before `items` that were not sent
    QStringList earlierPrompts; // the user's prompts among those rows
    QList<ChatItem> earlierRuns; // items of runs among those rows, kept ahead of `items`

    bool operator==(const ChatTail &) const = default;

    static auto wireFields();
};

// One page of earlier chat items, answering a page request.
struct ChatPage
{
    QString id;
    QString before; // the item this page precedes
    QList<ChatItem> items;
    qint64 earlierRows = 0; // rows still before this page

    bool operator==(const ChatPage &) const = default;

    static auto wireFields();
};

// The cases of ServerToApp.
namespace server_to_app {

// Chat items of a session: with `reset` its whole chat, without it items to
// merge by id.
struct Chat
{
    static constexpr const char *kTag = "chat";
    QString id;
    QList<ChatItem> items;
    bool reset = false;
    bool operator==(const Chat &) const = default;
    static auto wireFields();
};

// The newest part of a session's chat after a reset.
struct ChatTail
{
    static constexpr const char *kTag = "chat";
    halvery::ChatTail tail;
    bool operator==(const ChatTail &) const = default;
    static auto wireFields();
};

// A message whose tag the client does not know; written back as the tag alone.
struct Unknown
{
    static constexpr const char *kTag = "";
    QString tag;
    bool operator==(const Unknown &) const = default;
    [[nodiscard]] QString encodedTag() const { return tag; }
    static auto wireFields();
};

// The server's greeting on a connection.
struct Hello
{
    static constexpr const char *kTag = "hello";
    halvery::ServerHello hello;
    bool operator==(const Hello &) const = default;
    static auto wireFields();
};

// The complete list of sessions.
struct Sessions
{
    static constexpr const char *kTag = "sessions";
    QList<SessionInfo> sessions;
    bool operator==(const Sessions &) const = default;
    static auto wireFields();
};

// The complete list of routines.
struct Routines
{
    static constexpr const char *kTag = "routines";
    QList<RoutineInfo> routines;
    bool operator==(const Routines &) const = default;
    static auto wireFields();
};

// One session's summary, new or changed.
struct Session
{
    static constexpr const char *kTag = "session";
    SessionInfo session;
    bool operator==(const Session &) const = default;
    static auto wireFields();
};

// The commands offered in a session.
struct Commands
{
    static constexpr const char *kTag = "commands";
    QString id;
    QList<CommandInfo> commands;
    bool operator==(const Commands &) const = default;
    static auto wireFields();
};

// A session's board.
struct Board
{
    static constexpr const char *kTag = "board";
    BoardView board;
    bool operator==(const Board &) const = default;
    static auto wireFields();
};

// The session has no board.
struct BoardNone
{
    static constexpr const char *kTag = "board.none";
    QString id;
    bool operator==(const BoardNone &) const = default;
    static auto wireFields();
};

// One page of earlier chat items.
struct ChatPage
{
    static constexpr const char *kTag = "chat.page";
    halvery::ChatPage page;
    bool operator==(const ChatPage &) const = default;
    static auto wireFields();
};

// A prompt given back to the composer.
struct PromptRestored
{
    static constexpr const char *kTag = "prompt.restored";
    QString id;
    QString text;
    QList<ChatImage> images;
    QList<ChatFile> files;
    bool operator==(const PromptRestored &) const = default;
    static auto wireFields();
};

// A fork of session `id` was made; `session` is the new one, with the prompt for its composer.
struct SessionForked
{
    static constexpr const char *kTag = "session.forked";
    QString id;
    SessionInfo session;
    QString text;
    QList<ChatImage> images;
    QList<ChatFile> files;
    bool operator==(const SessionForked &) const = default;
    static auto wireFields();
};

// A branch of session `id` was made.
struct SessionBranched
{
    static constexpr const char *kTag = "session.branched";
    QString id;
    SessionInfo session;
    bool operator==(const SessionBranched &) const = default;
    static auto wireFields();
};

// A permission request of a session.
struct Permission
{
    static constexpr const char *kTag = "permission";
    PermissionRequest request;
    bool operator==(const Permission &) const = default;
    static auto wireFields();
};

// A permission request is no longer open.
struct PermissionClosed
{
    static constexpr const char *kTag = "permission.closed";
    QString id;
    QString requestId;
    bool operator==(const PermissionClosed &) const = default;
    static auto wireFields();
};

// A turn ended.
struct TurnEnded
{
    static constexpr const char *kTag = "turn.ended";
    QString id;
    bool isError = false;
    bool operator==(const TurnEnded &) const = default;
    static auto wireFields();
};

// The state of one command run.
struct Run
{
    static constexpr const char *kTag = "run";
    CommandRunState run;
    bool operator==(const Run &) const = default;
    static auto wireFields();
};

// All command runs of a session.
struct Runs
{
    static constexpr const char *kTag = "runs";
    QString id;
    QList<CommandRunState> runs;
    bool operator==(const Runs &) const = default;
    static auto wireFields();
};

// The server's copy of a session's composer draft.
struct Draft
{
    static constexpr const char *kTag = "draft";
    QString id;
    QString text;
    double updatedAt = 0;
    std::optional<QString> clientId;
    QList<ChatImage> images;
    QList<ChatFile> files;
    bool operator==(const Draft &) const = default;
    static auto wireFields();
};

// Text to append to a session's draft.
struct DraftAppend
{
    static constexpr const char *kTag = "draft.append";
    QString id;
    QString text;
    double updatedAt = 0;
    bool operator==(const DraftAppend &) const = default;
    static auto wireFields();
};

// The usage limits.
struct Limits
{
    static constexpr const char *kTag = "limits";
    UsageLimits limits;
    bool operator==(const Limits &) const = default;
    static auto wireFields();
};

// The server's keep-awake state.
struct Awake
{
    static constexpr const char *kTag = "awake";
    AwakeState awake;
    bool operator==(const Awake &) const = default;
    static auto wireFields();
};

// Whether tool-run summaries are on.
struct ToolSummaries
{
    static constexpr const char *kTag = "tool.summaries";
    bool enabled = false;
    bool operator==(const ToolSummaries &) const = default;
    static auto wireFields();
};

// The server's share-diagnostics setting and when it changed.
struct Diagnostics
{
    static constexpr const char *kTag = "diagnostics";
    bool enabled = false;
    qint64 changedAt = 0;
    bool operator==(const Diagnostics &) const = default;
    static auto wireFields();
};

// The notice kinds the user has hidden.
struct NoticesHidden
{
    static constexpr const char *kTag = "notices.hidden";
    QStringList kinds;
    bool operator==(const NoticesHidden &) const = default;
    // The hidden kinds that this app knows, in order; other names are ignored.
    [[nodiscard]] QList<NoticeKind> knownKinds() const
    {
        QList<NoticeKind> out;
        for (const QString &kind : kinds) {
            if (const auto known = wire::enumFromRaw<NoticeKind>(kind))
                out.append(*known);
        }
        return out;
    }
    static auto wireFields();
};

// The manual order of the sidebar.
struct SidebarOrder
{
    static constexpr const char *kTag = "sidebar.order";
    halvery::SidebarOrder order;
    bool operator==(const SidebarOrder &) const = default;
    static auto wireFields();
};

// The board options of one scope.
struct BoardConfig
{
    static constexpr const char *kTag = "board.config";
    BoardConfigView config;
    bool operator==(const BoardConfig &) const = default;
    static auto wireFields();
};

// The MCP servers of a session, with a reconnect's result when it answers one.
struct McpServers
{
    static constexpr const char *kTag = "mcp.servers";
    QString id;
    QList<McpServerInfo> servers;
    std::optional<McpReconnectResult> reconnect;
    bool operator==(const McpServers &) const = default;
    static auto wireFields();
};

// The hooks of a session.
struct HooksListing
{
    static constexpr const char *kTag = "hooks.listing";
    QString id;
    halvery::HooksListing listing;
    bool operator==(const HooksListing &) const = default;
    static auto wireFields();
};

// The server's push delay in minutes.
struct PushDelay
{
    static constexpr const char *kTag = "push.delay";
    qint64 delayMinutes = 0;
    bool operator==(const PushDelay &) const = default;
    static auto wireFields();
};

// The outcome of a push test.
struct PushTestResult
{
    static constexpr const char *kTag = "push.test.result";
    halvery::PushTestResult result;
    bool operator==(const PushTestResult &) const = default;
    static auto wireFields();
};

// A chunk of a watched script's output.
struct ScriptOutput
{
    static constexpr const char *kTag = "script.output";
    ScriptOutputChunk chunk;
    bool operator==(const ScriptOutput &) const = default;
    static auto wireFields();
};

// A session has waited long enough to notify the user.
struct WaitingDue
{
    static constexpr const char *kTag = "waiting.due";
    halvery::WaitingDue due;
    bool operator==(const WaitingDue &) const = default;
    static auto wireFields();
};

// An error to show; with `id` it concerns that session.
struct Error
{
    static constexpr const char *kTag = "error";
    QString message;
    std::optional<QString> id;
    bool operator==(const Error &) const = default;
    static auto wireFields();
};

// The pairing code was used by a device.
struct PairingCodeUsed
{
    static constexpr const char *kTag = "pairing.codeUsed";
    halvery::PairingCodeUsed used;
    bool operator==(const PairingCodeUsed &) const = default;
    static auto wireFields();
};

} // namespace server_to_app

struct ServerToApp
{
    using Hello = server_to_app::Hello;
    using Sessions = server_to_app::Sessions;
    using Routines = server_to_app::Routines;
    using Session = server_to_app::Session;
    using Commands = server_to_app::Commands;
    using Board = server_to_app::Board;
    using BoardNone = server_to_app::BoardNone;
    using Chat = server_to_app::Chat;
    using ChatTail = server_to_app::ChatTail;
    using ChatPage = server_to_app::ChatPage;
    using PromptRestored = server_to_app::PromptRestored;
    using SessionForked = server_to_app::SessionForked;
    using SessionBranched = server_to_app::SessionBranched;
    using Permission = server_to_app::Permission;
    using PermissionClosed = server_to_app::PermissionClosed;
    using TurnEnded = server_to_app::TurnEnded;
    using Run = server_to_app::Run;
    using Runs = server_to_app::Runs;
    using Draft = server_to_app::Draft;
    using DraftAppend = server_to_app::DraftAppend;
    using Limits = server_to_app::Limits;
    using Awake = server_to_app::Awake;
    using ToolSummaries = server_to_app::ToolSummaries;
    using Diagnostics = server_to_app::Diagnostics;
    using NoticesHidden = server_to_app::NoticesHidden;
    using SidebarOrder = server_to_app::SidebarOrder;
    using BoardConfig = server_to_app::BoardConfig;
    using McpServers = server_to_app::McpServers;
    using HooksListing = server_to_app::HooksListing;
    using PushDelay = server_to_app::PushDelay;
    using PushTestResult = server_to_app::PushTestResult;
    using ScriptOutput = server_to_app::ScriptOutput;
    using WaitingDue = server_to_app::WaitingDue;
    using Error = server_to_app::Error;
    using Unknown = server_to_app::Unknown;
    using PairingCodeUsed = server_to_app::PairingCodeUsed;

    using Variant = std::variant<Hello, Sessions, Routines, Session, Commands, Board, BoardNone, Chat, ChatTail,
        ChatPage, PromptRestored, SessionForked, SessionBranched, Permission, PermissionClosed, TurnEnded, Run, Runs,
        Draft, DraftAppend, Limits, Awake, ToolSummaries, Diagnostics, NoticesHidden, SidebarOrder, BoardConfig,
        McpServers, HooksListing, PushDelay, PushTestResult, ScriptOutput, WaitingDue, Error, Unknown, PairingCodeUsed>;
    Variant value;
    static constexpr const char *kTagKey = "type";

    // Copying, moving, destroying and comparing the variant are compiled once,
    // in the .cpp, not in every file that passes messages around.
    ServerToApp();
    template<class Case>
        requires(!std::is_same_v<std::decay_t<Case>, ServerToApp> && std::is_constructible_v<Variant, Case &&>)
    ServerToApp(Case &&message)
        : value(std::forward<Case>(message))
    {
    }
    ServerToApp(const ServerToApp &other);
    ServerToApp(ServerToApp &&other) noexcept;
    ServerToApp &operator=(const ServerToApp &other);
    ServerToApp &operator=(ServerToApp &&other) noexcept;
    ~ServerToApp();
    bool operator==(const ServerToApp &other) const;

    // The tag this message is written with.
    [[nodiscard]] QString type() const;

    static ServerToApp unknownTag(const QString &tag, const QJsonObject &) { return { Unknown { tag } }; }

    // The two cases of the "chat" tag.
    [[nodiscard]] static ServerToApp decodeChat(const QJsonObject &object);
    [[nodiscard]] static QJsonObject encodeChat(const ServerToApp &chat);
};

} // namespace halvery

// The "chat" tag is read and written by ServerToApp::decodeChat/encodeChat;
// every other case goes through the tagged record rules.
template <> struct halvery::wire::Codec<halvery::ServerToApp>
{
    static halvery::ServerToApp decodeObject(const QJsonObject &object);
    static halvery::ServerToApp decode(const QJsonValue &v);
    static halvery::ServerToApp decodeDom(const DomValue &v);
    static QJsonObject encodeObject(const halvery::ServerToApp &message);
    static QJsonValue encode(const halvery::ServerToApp &message) { return encodeObject(message); }
};

HALVERY_WIRE_EXTERN(halvery::ChatTail)
HALVERY_WIRE_EXTERN(halvery::ChatPage)
HALVERY_WIRE_EXTERN(halvery::server_to_app::Chat)
HALVERY_WIRE_EXTERN(halvery::server_to_app::ChatTail)
HALVERY_WIRE_EXTERN(halvery::server_to_app::Unknown)
HALVERY_WIRE_EXTERN(halvery::server_to_app::Hello)
HALVERY_WIRE_EXTERN(halvery::server_to_app::Sessions)
HALVERY_WIRE_EXTERN(halvery::server_to_app::Routines)
HALVERY_WIRE_EXTERN(halvery::server_to_app::Session)
HALVERY_WIRE_EXTERN(halvery::server_to_app::Commands)
HALVERY_WIRE_EXTERN(halvery::server_to_app::Board)
HALVERY_WIRE_EXTERN(halvery::server_to_app::BoardNone)
HALVERY_WIRE_EXTERN(halvery::server_to_app::ChatPage)
HALVERY_WIRE_EXTERN(halvery::server_to_app::PromptRestored)
HALVERY_WIRE_EXTERN(halvery::server_to_app::SessionForked)
HALVERY_WIRE_EXTERN(halvery::server_to_app::SessionBranched)
HALVERY_WIRE_EXTERN(halvery::server_to_app::Permission)
HALVERY_WIRE_EXTERN(halvery::server_to_app::PermissionClosed)
HALVERY_WIRE_EXTERN(halvery::server_to_app::TurnEnded)
HALVERY_WIRE_EXTERN(halvery::server_to_app::Run)
HALVERY_WIRE_EXTERN(halvery::server_to_app::Runs)
HALVERY_WIRE_EXTERN(halvery::server_to_app::Draft)
HALVERY_WIRE_EXTERN(halvery::server_to_app::DraftAppend)
HALVERY_WIRE_EXTERN(halvery::server_to_app::Limits)
HALVERY_WIRE_EXTERN(halvery::server_to_app::Awake)
HALVERY_WIRE_EXTERN(halvery::server_to_app::ToolSummaries)
HALVERY_WIRE_EXTERN(halvery::server_to_app::Diagnostics)
HALVERY_WIRE_EXTERN(halvery::server_to_app::NoticesHidden)
HALVERY_WIRE_EXTERN(halvery::server_to_app::SidebarOrder)
HALVERY_WIRE_EXTERN(halvery::server_to_app::BoardConfig)
HALVERY_WIRE_EXTERN(halvery::server_to_app::McpServers)
HALVERY_WIRE_EXTERN(halvery::server_to_app::HooksListing)
HALVERY_WIRE_EXTERN(halvery::server_to_app::PushDelay)
HALVERY_WIRE_EXTERN(halvery::server_to_app::PushTestResult)
HALVERY_WIRE_EXTERN(halvery::server_to_app::ScriptOutput)
HALVERY_WIRE_EXTERN(halvery::server_to_app::WaitingDue)
HALVERY_WIRE_EXTERN(halvery::server_to_app::Error)
HALVERY_WIRE_EXTERN(halvery::server_to_app::PairingCodeUsed)
HALVERY_WIRE_EXTERN_HASH(halvery::ServerToApp)
