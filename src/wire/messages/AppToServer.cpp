#include "wire/messages/AppToServer.h"

#include "wire/coding/WireRecordCodec.h"

namespace halvery {

AppToServer::AppToServer() = default;
AppToServer::AppToServer(const AppToServer &other) = default;
AppToServer::AppToServer(AppToServer &&other) noexcept = default;
AppToServer &AppToServer::operator=(const AppToServer &other) = default;
AppToServer &AppToServer::operator=(AppToServer &&other) noexcept = default;
AppToServer::~AppToServer() = default;
bool AppToServer::operator==(const AppToServer &other) const = default;


QString AppToServer::type() const
{
    return std::visit([](const auto &message) { return wire::tagOf<std::decay_t<decltype(message)>>(); }, value);
}

AppToServer AppToServer::unknownTag(const QString &tag, const QJsonObject &)
{
    throw wire::DecodeError(QStringLiteral("type"), QStringLiteral("Unknown AppToServer type ") + tag);
}

} // namespace halvery

// The JSON forms of the records of this header.

auto halvery::PromptImage::wireFields()
{
    using namespace wire;
    return std::make_tuple(req("mediaType", &PromptImage::mediaType), req("data", &PromptImage::data));
}

auto halvery::app_to_server::FeatureUsed::wireFields()
{
    using namespace wire;
    using T = FeatureUsed;
    return std::make_tuple(req("key", &T::key));
}

auto halvery::app_to_server::Subscribe::wireFields()
{
    using namespace wire;
    using T = Subscribe;
    return std::make_tuple(req("id", &T::id), opt("tailRows", &T::tailRows));
}

auto halvery::app_to_server::Unsubscribe::wireFields()
{
    using namespace wire;
    using T = Unsubscribe;
    return std::make_tuple(req("id", &T::id));
}

auto halvery::app_to_server::ChatPage::wireFields()
{
    using namespace wire;
    using T = ChatPage;
    return std::make_tuple(req("id", &T::id), req("before", &T::before), opt("rows", &T::rows));
}

auto halvery::app_to_server::Prompt::wireFields()
{
    using namespace wire;
    using T = Prompt;
    return std::make_tuple(req("id", &T::id), req("picks", &T::picks), req("text", &T::text),
        def("images", &T::images, QList<PromptImage> {}, Enc::OmitEmpty),
        def("files", &T::files, QList<ChatFile> {}, Enc::OmitEmpty));
}

auto halvery::app_to_server::Interrupt::wireFields()
{
    using namespace wire;
    using T = Interrupt;
    return std::make_tuple(req("id", &T::id));
}

auto halvery::app_to_server::TakeBackQueued::wireFields()
{
    using namespace wire;
    using T = TakeBackQueued;
    return std::make_tuple(req("id", &T::id));
}

auto halvery::app_to_server::SendQueuedNow::wireFields()
{
    using namespace wire;
    using T = SendQueuedNow;
    return std::make_tuple(req("id", &T::id));
}

auto halvery::app_to_server::StopTask::wireFields()
{
    using namespace wire;
    using T = StopTask;
    return std::make_tuple(req("id", &T::id), req("taskId", &T::taskId));
}

auto halvery::app_to_server::BackgroundTask::wireFields()
{
    using namespace wire;
    using T = BackgroundTask;
    return std::make_tuple(req("id", &T::id), opt("toolUseId", &T::toolUseId));
}

auto halvery::app_to_server::WatchScriptOutput::wireFields()
{
    using namespace wire;
    using T = WatchScriptOutput;
    return std::make_tuple(req("id", &T::id), req("taskId", &T::taskId));
}

auto halvery::app_to_server::UnwatchScriptOutput::wireFields()
{
    using namespace wire;
    using T = UnwatchScriptOutput;
    return std::make_tuple(req("id", &T::id), req("taskId", &T::taskId));
}

auto halvery::app_to_server::SessionRename::wireFields()
{
    using namespace wire;
    using T = SessionRename;
    return std::make_tuple(req("id", &T::id), req("name", &T::name));
}

auto halvery::app_to_server::SessionGenerateName::wireFields()
{
    using namespace wire;
    using T = SessionGenerateName;
    return std::make_tuple(req("id", &T::id));
}

auto halvery::app_to_server::SessionRewind::wireFields()
{
    using namespace wire;
    using T = SessionRewind;
    return std::make_tuple(req("id", &T::id), req("itemId", &T::itemId));
}

auto halvery::app_to_server::SessionFork::wireFields()
{
    using namespace wire;
    using T = SessionFork;
    return std::make_tuple(req("id", &T::id), req("itemId", &T::itemId), opt("board", &T::board));
}

auto halvery::app_to_server::DraftSet::wireFields()
{
    using namespace wire;
    using T = DraftSet;
    return std::make_tuple(req("id", &T::id), req("text", &T::text), req("clientId", &T::clientId),
        opt("images", &T::images), opt("files", &T::files), opt("baseUpdatedAt", &T::baseUpdatedAt));
}

auto halvery::app_to_server::SessionSeen::wireFields()
{
    using namespace wire;
    using T = SessionSeen;
    return std::make_tuple(
        req("id", &T::id), opt("boardUpdatedAt", &T::boardUpdatedAt), opt("waitingSince", &T::waitingSince));
}

auto halvery::app_to_server::BoardSeen::wireFields()
{
    using namespace wire;
    using T = BoardSeen;
    return std::make_tuple(req("id", &T::id), req("lines", &T::lines), req("boardUpdatedAt", &T::boardUpdatedAt));
}

auto halvery::app_to_server::PermissionAnswer::wireFields()
{
    using namespace wire;
    using T = PermissionAnswer;
    return std::make_tuple(req("id", &T::id), req("requestId", &T::requestId), req("behavior", &T::behavior),
        opt("message", &T::message));
}

auto halvery::app_to_server::SessionSet::wireFields()
{
    using namespace wire;
    using T = SessionSet;
    return std::make_tuple(req("id", &T::id), opt("model", &T::model), opt("permissionMode", &T::permissionMode),
        opt("effort", &T::effort), opt("board", &T::board));
}

auto halvery::app_to_server::BoardDelete::wireFields()
{
    using namespace wire;
    using T = BoardDelete;
    return std::make_tuple(req("id", &T::id), req("target", &T::target));
}

auto halvery::app_to_server::BoardUndo::wireFields()
{
    using namespace wire;
    using T = BoardUndo;
    return std::make_tuple(req("id", &T::id));
}

auto halvery::app_to_server::BoardRedo::wireFields()
{
    using namespace wire;
    using T = BoardRedo;
    return std::make_tuple(req("id", &T::id));
}

auto halvery::app_to_server::BoardPress::wireFields()
{
    using namespace wire;
    using T = BoardPress;
    return std::make_tuple(req("id", &T::id), req("key", &T::key));
}

auto halvery::app_to_server::BoardInput::wireFields()
{
    using namespace wire;
    using T = BoardInput;
    return std::make_tuple(req("id", &T::id), req("key", &T::key), req("text", &T::text));
}

auto halvery::app_to_server::BoardSelection::wireFields()
{
    using namespace wire;
    using T = BoardSelection;
    return std::make_tuple(req("id", &T::id), opt("text", &T::text, Enc::ExplicitNull));
}

auto halvery::app_to_server::BoardOpenFile::wireFields()
{
    using namespace wire;
    using T = BoardOpenFile;
    return std::make_tuple(req("id", &T::id), req("path", &T::path));
}

auto halvery::app_to_server::BoardOpenLink::wireFields()
{
    using namespace wire;
    using T = BoardOpenLink;
    return std::make_tuple(req("id", &T::id), req("target", &T::target));
}

auto halvery::app_to_server::BoardConfigGet::wireFields()
{
    using namespace wire;
    using T = BoardConfigGet;
    return std::make_tuple(opt("id", &T::id), opt("scope", &T::scope));
}

auto halvery::app_to_server::BoardConfigSet::wireFields()
{
    using namespace wire;
    using T = BoardConfigSet;
    return std::make_tuple(req("id", &T::id), opt("scope", &T::scope), req("values", &T::values),
        def("cleared", &T::cleared, QStringList {}, Enc::OmitEmpty));
}

auto halvery::app_to_server::McpServersGet::wireFields()
{
    using namespace wire;
    using T = McpServersGet;
    return std::make_tuple(req("id", &T::id));
}

auto halvery::app_to_server::HooksListingGet::wireFields()
{
    using namespace wire;
    using T = HooksListingGet;
    return std::make_tuple(req("id", &T::id));
}

auto halvery::app_to_server::McpReconnect::wireFields()
{
    using namespace wire;
    using T = McpReconnect;
    return std::make_tuple(req("id", &T::id), req("name", &T::name));
}

auto halvery::app_to_server::AwakeSet::wireFields()
{
    using namespace wire;
    using T = AwakeSet;
    return std::make_tuple(req("enabled", &T::enabled));
}

auto halvery::app_to_server::ToolSummariesSet::wireFields()
{
    using namespace wire;
    using T = ToolSummariesSet;
    return std::make_tuple(req("enabled", &T::enabled));
}

auto halvery::app_to_server::DiagnosticsSet::wireFields()
{
    using namespace wire;
    using T = DiagnosticsSet;
    return std::make_tuple(req("enabled", &T::enabled), req("changedAt", &T::changedAt));
}

auto halvery::app_to_server::NoticesHide::wireFields()
{
    using namespace wire;
    using T = NoticesHide;
    return std::make_tuple(req("kind", &T::kind));
}

auto halvery::app_to_server::SidebarOrderSet::wireFields()
{
    using namespace wire;
    using T = SidebarOrderSet;
    return std::make_tuple(req("order", &T::order));
}

auto halvery::app_to_server::PushRegister::wireFields()
{
    using namespace wire;
    using T = PushRegister;
    return std::make_tuple(req("token", &T::token), req("environment", &T::environment), opt("topic", &T::topic),
        opt("installId", &T::installId), opt("rules", &T::rules));
}

auto halvery::app_to_server::PushUnregister::wireFields()
{
    using namespace wire;
    using T = PushUnregister;
    return std::make_tuple(req("token", &T::token));
}

auto halvery::app_to_server::DeviceViewing::wireFields()
{
    using namespace wire;
    using T = DeviceViewing;
    return std::make_tuple(req("sessionIds", &T::sessionIds), req("active", &T::active),
        opt("focusedSessionId", &T::focusedSessionId));
}

auto halvery::app_to_server::PushTest::wireFields()
{
    using namespace wire;
    using T = PushTest;
    return std::make_tuple(req("token", &T::token));
}

auto halvery::app_to_server::PushDelaySet::wireFields()
{
    using namespace wire;
    using T = PushDelaySet;
    return std::make_tuple(req("delayMinutes", &T::delayMinutes));
}

auto halvery::app_to_server::MacIdle::wireFields()
{
    using namespace wire;
    using T = MacIdle;
    return std::make_tuple(req("idleSeconds", &T::idleSeconds));
}

auto halvery::app_to_server::NoticesReset::wireFields()
{
    return std::tuple<>();
}

HALVERY_WIRE_CODEC(halvery::PromptImage)
HALVERY_WIRE_CODEC(halvery::app_to_server::FeatureUsed)
HALVERY_WIRE_CODEC(halvery::app_to_server::Subscribe)
HALVERY_WIRE_CODEC(halvery::app_to_server::Unsubscribe)
HALVERY_WIRE_CODEC(halvery::app_to_server::ChatPage)
HALVERY_WIRE_CODEC(halvery::app_to_server::Prompt)
HALVERY_WIRE_CODEC(halvery::app_to_server::Interrupt)
HALVERY_WIRE_CODEC(halvery::app_to_server::TakeBackQueued)
HALVERY_WIRE_CODEC(halvery::app_to_server::SendQueuedNow)
HALVERY_WIRE_CODEC(halvery::app_to_server::StopTask)
HALVERY_WIRE_CODEC(halvery::app_to_server::BackgroundTask)
HALVERY_WIRE_CODEC(halvery::app_to_server::WatchScriptOutput)
HALVERY_WIRE_CODEC(halvery::app_to_server::UnwatchScriptOutput)
HALVERY_WIRE_CODEC(halvery::app_to_server::SessionRename)
HALVERY_WIRE_CODEC(halvery::app_to_server::SessionGenerateName)
HALVERY_WIRE_CODEC(halvery::app_to_server::SessionRewind)
HALVERY_WIRE_CODEC(halvery::app_to_server::SessionFork)
HALVERY_WIRE_CODEC(halvery::app_to_server::DraftSet)
HALVERY_WIRE_CODEC(halvery::app_to_server::SessionSeen)
HALVERY_WIRE_CODEC(halvery::app_to_server::BoardSeen)
HALVERY_WIRE_CODEC(halvery::app_to_server::PermissionAnswer)
HALVERY_WIRE_CODEC(halvery::app_to_server::SessionSet)
HALVERY_WIRE_CODEC(halvery::app_to_server::BoardDelete)
HALVERY_WIRE_CODEC(halvery::app_to_server::BoardUndo)
HALVERY_WIRE_CODEC(halvery::app_to_server::BoardRedo)
HALVERY_WIRE_CODEC(halvery::app_to_server::BoardPress)
HALVERY_WIRE_CODEC(halvery::app_to_server::BoardInput)
HALVERY_WIRE_CODEC(halvery::app_to_server::BoardSelection)
HALVERY_WIRE_CODEC(halvery::app_to_server::BoardOpenFile)
HALVERY_WIRE_CODEC(halvery::app_to_server::BoardOpenLink)
HALVERY_WIRE_CODEC(halvery::app_to_server::BoardConfigGet)
HALVERY_WIRE_CODEC(halvery::app_to_server::BoardConfigSet)
HALVERY_WIRE_CODEC(halvery::app_to_server::McpServersGet)
HALVERY_WIRE_CODEC(halvery::app_to_server::HooksListingGet)
HALVERY_WIRE_CODEC(halvery::app_to_server::McpReconnect)
HALVERY_WIRE_CODEC(halvery::app_to_server::AwakeSet)
HALVERY_WIRE_CODEC(halvery::app_to_server::ToolSummariesSet)
HALVERY_WIRE_CODEC(halvery::app_to_server::DiagnosticsSet)
HALVERY_WIRE_CODEC(halvery::app_to_server::NoticesHide)
HALVERY_WIRE_CODEC(halvery::app_to_server::SidebarOrderSet)
HALVERY_WIRE_CODEC(halvery::app_to_server::PushRegister)
HALVERY_WIRE_CODEC(halvery::app_to_server::PushUnregister)
HALVERY_WIRE_CODEC(halvery::app_to_server::DeviceViewing)
HALVERY_WIRE_CODEC(halvery::app_to_server::PushTest)
HALVERY_WIRE_CODEC(halvery::app_to_server::PushDelaySet)
HALVERY_WIRE_CODEC(halvery::app_to_server::MacIdle)
HALVERY_WIRE_CODEC(halvery::app_to_server::NoticesReset)
HALVERY_WIRE_CODEC(halvery::AppToServer)
