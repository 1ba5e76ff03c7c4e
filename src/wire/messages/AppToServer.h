#pragma once

// Everything the app asks of a session server over the live socket: one flat
// JSON object per text frame, its case named by "type" and its values beside
// the tag. Decoding an unknown tag fails.

#include "wire/chat/ChatItem.h"
#include "wire/messages/FeatureKey.h"
#include "wire/messages/NoticeKind.h"
#include "wire/session/PermissionRequest.h"
#include "wire/server/PushRules.h"
#include "wire/session/SessionInfo.h"
#include "wire/session/SidebarOrder.h"
#include "wire/board/BoardConfigView.h"
#include "wire/board/BoardTarget.h"
#include "wire/board/Pick.h"

namespace halvery {

// An image attached to a prompt or a draft: its bytes in standard Base64.
struct PromptImage
{
    ImageMediaType mediaType {};
    QString data;

    bool operator==(const PromptImage &) const = default;

    static auto wireFields();
};

// The cases of AppToServer.
namespace app_to_server {

// The user used a counted feature; `key` is a FeatureKey raw value.
struct FeatureUsed
{
    static constexpr const char *kTag = "feature.used";
    QString key;
    bool operator==(const FeatureUsed &) const = default;
    static auto wireFields();
};

// Start live updates of a session; the server first sends its newest `tailRows` chat rows.
struct Subscribe
{
    static constexpr const char *kTag = "subscribe";
    QString id;
    std::optional<qint64> tailRows;
    bool operator==(const Subscribe &) const = default;
    static auto wireFields();
};

// Stop live updates of a session.
struct Unsubscribe
{
    static constexpr const char *kTag = "unsubscribe";
    QString id;
    bool operator==(const Unsubscribe &) const = default;
    static auto wireFields();
};

// Ask for the chat items older than item `before`; without `rows`, all of them.
struct ChatPage
{
    static constexpr const char *kTag = "chat.page";
    QString id;
    QString before;
    std::optional<qint64> rows;
    bool operator==(const ChatPage &) const = default;
    static auto wireFields();
};

// Send a prompt: the picked answers, the text, images and files.
struct Prompt
{
    static constexpr const char *kTag = "prompt";
    QString id;
    QList<Pick> picks;
    QString text;
    QList<PromptImage> images;
    QList<ChatFile> files;
    bool operator==(const Prompt &) const = default;
    static auto wireFields();
};

// Interrupt the session's running turn.
struct Interrupt
{
    static constexpr const char *kTag = "interrupt";
    QString id;
    bool operator==(const Interrupt &) const = default;
    static auto wireFields();
};

// Take back the queued prompt.
struct TakeBackQueued
{
    static constexpr const char *kTag = "queued.takeBack";
    QString id;
    bool operator==(const TakeBackQueued &) const = default;
    static auto wireFields();
};

// Send the queued prompt at once.
struct SendQueuedNow
{
    static constexpr const char *kTag = "queued.sendNow";
    QString id;
    bool operator==(const SendQueuedNow &) const = default;
    static auto wireFields();
};

// Stop a background task.
struct StopTask
{
    static constexpr const char *kTag = "task.stop";
    QString id;
    QString taskId;
    bool operator==(const StopTask &) const = default;
    static auto wireFields();
};

// Move the tool call `toolUseId` (or whatever runs in the foreground) into the background.
struct BackgroundTask
{
    static constexpr const char *kTag = "task.background";
    QString id;
    std::optional<QString> toolUseId;
    bool operator==(const BackgroundTask &) const = default;
    static auto wireFields();
};

// Start streaming a script's output.
struct WatchScriptOutput
{
    static constexpr const char *kTag = "script.output.watch";
    QString id;
    QString taskId;
    bool operator==(const WatchScriptOutput &) const = default;
    static auto wireFields();
};

// Stop streaming a script's output.
struct UnwatchScriptOutput
{
    static constexpr const char *kTag = "script.output.unwatch";
    QString id;
    QString taskId;
    bool operator==(const UnwatchScriptOutput &) const = default;
    static auto wireFields();
};

// Rename the session.
struct SessionRename
{
    static constexpr const char *kTag = "session.rename";
    QString id;
    QString name;
    bool operator==(const SessionRename &) const = default;
    static auto wireFields();
};

// Ask the server to name the session.
struct SessionGenerateName
{
    static constexpr const char *kTag = "session.generateName";
    QString id;
    bool operator==(const SessionGenerateName &) const = default;
    static auto wireFields();
};

// Rewind the session to a chat item.
struct SessionRewind
{
    static constexpr const char *kTag = "session.rewind";
    QString id;
    QString itemId;
    bool operator==(const SessionRewind &) const = default;
    static auto wireFields();
};

// Fork a new session from a chat item.
struct SessionFork
{
    static constexpr const char *kTag = "session.fork";
    QString id;
    QString itemId;
    std::optional<SessionForkBoard> board;
    bool operator==(const SessionFork &) const = default;
    static auto wireFields();
};

// Store the composer draft on the server. An absent image or file list means unchanged; an empty one means none.
struct DraftSet
{
    static constexpr const char *kTag = "draft.set";
    QString id;
    QString text;
    QString clientId;
    std::optional<QList<PromptImage>> images;
    std::optional<QList<ChatFile>> files;
    std::optional<double> baseUpdatedAt;
    bool operator==(const DraftSet &) const = default;
    static auto wireFields();
};

// The user has seen the board as of `boardUpdatedAt`, or the wait that began at `waitingSince`.
struct SessionSeen
{
    static constexpr const char *kTag = "session.seen";
    QString id;
    std::optional<double> boardUpdatedAt;
    std::optional<double> waitingSince;
    bool operator==(const SessionSeen &) const = default;
    static auto wireFields();
};

// The user has seen these board lines.
struct BoardSeen
{
    static constexpr const char *kTag = "board.seen";
    QString id;
    QList<qint64> lines;
    double boardUpdatedAt = 0;
    bool operator==(const BoardSeen &) const = default;
    static auto wireFields();
};

// Answer a permission request.
struct PermissionAnswer
{
    static constexpr const char *kTag = "permission.answer";
    QString id;
    QString requestId;
    PermissionBehavior behavior {};
    std::optional<QString> message;
    bool operator==(const PermissionAnswer &) const = default;
    static auto wireFields();
};

// Change session settings; each present key carries a new value.
struct SessionSet
{
    static constexpr const char *kTag = "session.set";
    QString id;
    std::optional<QString> model {};
    std::optional<PermissionMode> permissionMode {};
    std::optional<EffortLevel> effort {};
    std::optional<bool> board {};
    bool operator==(const SessionSet &) const = default;
    static auto wireFields();
};

// Delete the part of the board that `target` names.
struct BoardDelete
{
    static constexpr const char *kTag = "board.delete";
    QString id;
    BoardTarget target;
    bool operator==(const BoardDelete &) const = default;
    static auto wireFields();
};

// Undo the last board edit.
struct BoardUndo
{
    static constexpr const char *kTag = "board.undo";
    QString id;
    bool operator==(const BoardUndo &) const = default;
    static auto wireFields();
};

// Redo the last undone board edit.
struct BoardRedo
{
    static constexpr const char *kTag = "board.redo";
    QString id;
    bool operator==(const BoardRedo &) const = default;
    static auto wireFields();
};

// Press a board action.
struct BoardPress
{
    static constexpr const char *kTag = "board.press";
    QString id;
    QString key;
    bool operator==(const BoardPress &) const = default;
    static auto wireFields();
};

// Submit text for a board input.
struct BoardInput
{
    static constexpr const char *kTag = "board.input";
    QString id;
    QString key;
    QString text;
    bool operator==(const BoardInput &) const = default;
    static auto wireFields();
};

// The text selected on the board; null when the selection is gone.
struct BoardSelection
{
    static constexpr const char *kTag = "board.selection";
    QString id;
    std::optional<QString> text;
    bool operator==(const BoardSelection &) const = default;
    static auto wireFields();
};

// Open a file on the server's machine.
struct BoardOpenFile
{
    static constexpr const char *kTag = "board.openFile";
    QString id;
    QString path;
    bool operator==(const BoardOpenFile &) const = default;
    static auto wireFields();
};

// Open a link on the server's machine.
struct BoardOpenLink
{
    static constexpr const char *kTag = "board.openLink";
    QString id;
    QString target;
    bool operator==(const BoardOpenLink &) const = default;
    static auto wireFields();
};

// Ask for the board configuration of a scope.
struct BoardConfigGet
{
    static constexpr const char *kTag = "board.config.get";
    std::optional<QString> id;
    std::optional<BoardConfigScope> scope;
    bool operator==(const BoardConfigGet &) const = default;
    static auto wireFields();
};

// Set board settings and clear the ones listed in `cleared`.
struct BoardConfigSet
{
    static constexpr const char *kTag = "board.config.set";
    QString id;
    std::optional<BoardConfigScope> scope;
    QHash<QString, BoardConfigValue> values;
    QStringList cleared;
    bool operator==(const BoardConfigSet &) const = default;
    static auto wireFields();
};

// Ask for the session's MCP servers.
struct McpServersGet
{
    static constexpr const char *kTag = "mcp.servers.get";
    QString id;
    bool operator==(const McpServersGet &) const = default;
    static auto wireFields();
};

// Ask for the session's hooks.
struct HooksListingGet
{
    static constexpr const char *kTag = "hooks.listing.get";
    QString id;
    bool operator==(const HooksListingGet &) const = default;
    static auto wireFields();
};

// Reconnect an MCP server.
struct McpReconnect
{
    static constexpr const char *kTag = "mcp.reconnect";
    QString id;
    QString name;
    bool operator==(const McpReconnect &) const = default;
    static auto wireFields();
};

// Switch the server's keep-awake mode.
struct AwakeSet
{
    static constexpr const char *kTag = "awake.set";
    bool enabled = false;
    bool operator==(const AwakeSet &) const = default;
    static auto wireFields();
};

// Switch tool summaries.
struct ToolSummariesSet
{
    static constexpr const char *kTag = "tool.summaries.set";
    bool enabled = false;
    bool operator==(const ToolSummariesSet &) const = default;
    static auto wireFields();
};

// The consent to share diagnostics and when it changed (whole milliseconds since 1970).
struct DiagnosticsSet
{
    static constexpr const char *kTag = "diagnostics.set";
    bool enabled = false;
    qint64 changedAt = 0;
    bool operator==(const DiagnosticsSet &) const = default;
    static auto wireFields();
};

// Stop showing notices of a kind (a NoticeKind raw value).
struct NoticesHide
{
    static constexpr const char *kTag = "notices.hide";
    QString kind;
    bool operator==(const NoticesHide &) const = default;
    static auto wireFields();
};

// Store the sidebar order on the server.
struct SidebarOrderSet
{
    static constexpr const char *kTag = "sidebar.order.set";
    halvery::SidebarOrder order;
    bool operator==(const SidebarOrderSet &) const = default;
    static auto wireFields();
};

// Register this device for push notifications.
struct PushRegister
{
    static constexpr const char *kTag = "push.register";
    QString token;
    PushEnvironment environment {};
    std::optional<QString> topic;
    std::optional<QString> installId;
    std::optional<PushRules> rules;
    bool operator==(const PushRegister &) const = default;
    static auto wireFields();
};

// Remove a push registration.
struct PushUnregister
{
    static constexpr const char *kTag = "push.unregister";
    QString token;
    bool operator==(const PushUnregister &) const = default;
    static auto wireFields();
};

// What the user has in view on this machine.
struct DeviceViewing
{
    static constexpr const char *kTag = "device.viewing";
    QStringList sessionIds;
    bool active = false;
    std::optional<QString> focusedSessionId;
    bool operator==(const DeviceViewing &) const = default;
    static auto wireFields();
};

// Ask for a test push.
struct PushTest
{
    static constexpr const char *kTag = "push.test";
    QString token;
    bool operator==(const PushTest &) const = default;
    static auto wireFields();
};

// Minutes a session waits before a push goes out.
struct PushDelaySet
{
    static constexpr const char *kTag = "push.delay.set";
    qint64 delayMinutes = 0;
    bool operator==(const PushDelaySet &) const = default;
    static auto wireFields();
};

// How long the user has been idle on this machine.
struct MacIdle
{
    static constexpr const char *kTag = "mac.idle";
    qint64 idleSeconds = 0;
    bool operator==(const MacIdle &) const = default;
    static auto wireFields();
};

// Show all hidden notice kinds again.
struct NoticesReset
{
    static constexpr const char *kTag = "notices.reset";
    bool operator==(const NoticesReset &) const = default;
    static auto wireFields();
};

} // namespace app_to_server

struct AppToServer
{
    using FeatureUsed = app_to_server::FeatureUsed;
    using Subscribe = app_to_server::Subscribe;
    using Unsubscribe = app_to_server::Unsubscribe;
    using ChatPage = app_to_server::ChatPage;
    using Prompt = app_to_server::Prompt;
    using Interrupt = app_to_server::Interrupt;
    using TakeBackQueued = app_to_server::TakeBackQueued;
    using SendQueuedNow = app_to_server::SendQueuedNow;
    using StopTask = app_to_server::StopTask;
    using BackgroundTask = app_to_server::BackgroundTask;
    using WatchScriptOutput = app_to_server::WatchScriptOutput;
    using UnwatchScriptOutput = app_to_server::UnwatchScriptOutput;
    using SessionRename = app_to_server::SessionRename;
    using SessionGenerateName = app_to_server::SessionGenerateName;
    using SessionRewind = app_to_server::SessionRewind;
    using SessionFork = app_to_server::SessionFork;
    using DraftSet = app_to_server::DraftSet;
    using SessionSeen = app_to_server::SessionSeen;
    using BoardSeen = app_to_server::BoardSeen;
    using PermissionAnswer = app_to_server::PermissionAnswer;
    using SessionSet = app_to_server::SessionSet;
    using BoardDelete = app_to_server::BoardDelete;
    using BoardUndo = app_to_server::BoardUndo;
    using BoardRedo = app_to_server::BoardRedo;
    using BoardPress = app_to_server::BoardPress;
    using BoardInput = app_to_server::BoardInput;
    using BoardSelection = app_to_server::BoardSelection;
    using BoardOpenFile = app_to_server::BoardOpenFile;
    using BoardOpenLink = app_to_server::BoardOpenLink;
    using BoardConfigGet = app_to_server::BoardConfigGet;
    using BoardConfigSet = app_to_server::BoardConfigSet;
    using McpServersGet = app_to_server::McpServersGet;
    using HooksListingGet = app_to_server::HooksListingGet;
    using McpReconnect = app_to_server::McpReconnect;
    using AwakeSet = app_to_server::AwakeSet;
    using ToolSummariesSet = app_to_server::ToolSummariesSet;
    using DiagnosticsSet = app_to_server::DiagnosticsSet;
    using NoticesHide = app_to_server::NoticesHide;
    using SidebarOrderSet = app_to_server::SidebarOrderSet;
    using PushRegister = app_to_server::PushRegister;
    using PushUnregister = app_to_server::PushUnregister;
    using DeviceViewing = app_to_server::DeviceViewing;
    using PushTest = app_to_server::PushTest;
    using PushDelaySet = app_to_server::PushDelaySet;
    using MacIdle = app_to_server::MacIdle;
    using NoticesReset = app_to_server::NoticesReset;

    using Variant = std::variant<FeatureUsed, Subscribe, Unsubscribe, ChatPage, Prompt, Interrupt, TakeBackQueued,
        SendQueuedNow, StopTask, BackgroundTask, WatchScriptOutput, UnwatchScriptOutput, SessionRename,
        SessionGenerateName, SessionRewind, SessionFork, DraftSet, SessionSeen, BoardSeen, PermissionAnswer, SessionSet,
        BoardDelete, BoardUndo, BoardRedo, BoardPress, BoardInput, BoardSelection, BoardOpenFile, BoardOpenLink,
        BoardConfigGet, BoardConfigSet, McpServersGet, HooksListingGet, McpReconnect, AwakeSet, ToolSummariesSet,
        DiagnosticsSet, NoticesHide, SidebarOrderSet, PushRegister, PushUnregister, DeviceViewing, PushTest,
        PushDelaySet, MacIdle, NoticesReset>;
    Variant value;
    static constexpr const char *kTagKey = "type";

    // Copying, moving, destroying and comparing the variant are compiled once,
    // in the .cpp, not in every file that passes messages around.
    AppToServer();
    template<class Case>
        requires(!std::is_same_v<std::decay_t<Case>, AppToServer> && std::is_constructible_v<Variant, Case &&>)
    AppToServer(Case &&message)
        : value(std::forward<Case>(message))
    {
    }
    AppToServer(const AppToServer &other);
    AppToServer(AppToServer &&other) noexcept;
    AppToServer &operator=(const AppToServer &other);
    AppToServer &operator=(AppToServer &&other) noexcept;
    ~AppToServer();
    bool operator==(const AppToServer &other) const;

    // The tag of this message's case.
    [[nodiscard]] QString type() const;

    [[nodiscard]] static AppToServer featureUsed(FeatureKey key) { return { FeatureUsed { wire::rawString(key) } }; }
    [[nodiscard]] static AppToServer noticesHide(NoticeKind kind) { return { NoticesHide { wire::rawString(kind) } }; }

    [[noreturn]] static AppToServer unknownTag(const QString &tag, const QJsonObject &);
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::PromptImage)
HALVERY_WIRE_EXTERN(halvery::app_to_server::FeatureUsed)
HALVERY_WIRE_EXTERN(halvery::app_to_server::Subscribe)
HALVERY_WIRE_EXTERN(halvery::app_to_server::Unsubscribe)
HALVERY_WIRE_EXTERN(halvery::app_to_server::ChatPage)
HALVERY_WIRE_EXTERN(halvery::app_to_server::Prompt)
HALVERY_WIRE_EXTERN(halvery::app_to_server::Interrupt)
HALVERY_WIRE_EXTERN(halvery::app_to_server::TakeBackQueued)
HALVERY_WIRE_EXTERN(halvery::app_to_server::SendQueuedNow)
HALVERY_WIRE_EXTERN(halvery::app_to_server::StopTask)
HALVERY_WIRE_EXTERN(halvery::app_to_server::BackgroundTask)
HALVERY_WIRE_EXTERN(halvery::app_to_server::WatchScriptOutput)
HALVERY_WIRE_EXTERN(halvery::app_to_server::UnwatchScriptOutput)
HALVERY_WIRE_EXTERN(halvery::app_to_server::SessionRename)
HALVERY_WIRE_EXTERN(halvery::app_to_server::SessionGenerateName)
HALVERY_WIRE_EXTERN(halvery::app_to_server::SessionRewind)
HALVERY_WIRE_EXTERN(halvery::app_to_server::SessionFork)
HALVERY_WIRE_EXTERN(halvery::app_to_server::DraftSet)
HALVERY_WIRE_EXTERN(halvery::app_to_server::SessionSeen)
HALVERY_WIRE_EXTERN(halvery::app_to_server::BoardSeen)
HALVERY_WIRE_EXTERN(halvery::app_to_server::PermissionAnswer)
HALVERY_WIRE_EXTERN(halvery::app_to_server::SessionSet)
HALVERY_WIRE_EXTERN(halvery::app_to_server::BoardDelete)
HALVERY_WIRE_EXTERN(halvery::app_to_server::BoardUndo)
HALVERY_WIRE_EXTERN(halvery::app_to_server::BoardRedo)
HALVERY_WIRE_EXTERN(halvery::app_to_server::BoardPress)
HALVERY_WIRE_EXTERN(halvery::app_to_server::BoardInput)
HALVERY_WIRE_EXTERN(halvery::app_to_server::BoardSelection)
HALVERY_WIRE_EXTERN(halvery::app_to_server::BoardOpenFile)
HALVERY_WIRE_EXTERN(halvery::app_to_server::BoardOpenLink)
HALVERY_WIRE_EXTERN(halvery::app_to_server::BoardConfigGet)
HALVERY_WIRE_EXTERN(halvery::app_to_server::BoardConfigSet)
HALVERY_WIRE_EXTERN(halvery::app_to_server::McpServersGet)
HALVERY_WIRE_EXTERN(halvery::app_to_server::HooksListingGet)
HALVERY_WIRE_EXTERN(halvery::app_to_server::McpReconnect)
HALVERY_WIRE_EXTERN(halvery::app_to_server::AwakeSet)
HALVERY_WIRE_EXTERN(halvery::app_to_server::ToolSummariesSet)
HALVERY_WIRE_EXTERN(halvery::app_to_server::DiagnosticsSet)
HALVERY_WIRE_EXTERN(halvery::app_to_server::NoticesHide)
HALVERY_WIRE_EXTERN(halvery::app_to_server::SidebarOrderSet)
HALVERY_WIRE_EXTERN(halvery::app_to_server::PushRegister)
HALVERY_WIRE_EXTERN(halvery::app_to_server::PushUnregister)
HALVERY_WIRE_EXTERN(halvery::app_to_server::DeviceViewing)
HALVERY_WIRE_EXTERN(halvery::app_to_server::PushTest)
HALVERY_WIRE_EXTERN(halvery::app_to_server::PushDelaySet)
HALVERY_WIRE_EXTERN(halvery::app_to_server::MacIdle)
HALVERY_WIRE_EXTERN(halvery::app_to_server::NoticesReset)
HALVERY_WIRE_EXTERN(halvery::AppToServer)
