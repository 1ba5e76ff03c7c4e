// The JSON forms of the board commands and of the commands about the whole
// server: MCP and hooks, settings, notices, sidebar order and push.

#include "wire/messages/AppToServer.h"

#include "wire/coding/WireRecordCodec.h"

// Lists, for each board command and server-wide command, which JSON keys pair with which struct
// members, and then instantiates the record codecs over those lists. Each wireFields() returns a
// tuple of key and member-pointer entries, marked required, optional or defaulted, so one list
// describes the case's fields for the shared record code. The "type" tag is not in the lists: it
// comes from the case's kTag, and because the object is flat a field must not use that key. The
// strings are the wire contract, so a member can be renamed freely but its key cannot.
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
    // With no selection the key is still written, as null:
    // {"type":"board.selection","id":"s1","text":null}. That states outright that the selection is
    // gone, where a missing key would say nothing.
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
    // A plain string here, unlike the "target" of BoardDelete, which is a BoardTarget.
    return std::make_tuple(req("id", &T::id), req("target", &T::target));
}

auto halvery::app_to_server::BoardConfigGet::wireFields()
{
    using namespace wire;
    using T = BoardConfigGet;
    // Both keys may be absent, so this is the one board command here that can be sent without a
    // session id.
    return std::make_tuple(opt("id", &T::id), opt("scope", &T::scope));
}

auto halvery::app_to_server::BoardConfigSet::wireFields()
{
    using namespace wire;
    using T = BoardConfigSet;
    // "values" is required even when the message only clears settings. "cleared" is left out when
    // empty and read back as an empty list when missing, so the two forms mean the same.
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
    // Required, so the member's false initializer serves messages built in code and is no fallback
    // for a missing key.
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
    // A plain string on the wire, so the field list does not limit it to known kinds;
    // AppToServer::noticesHide() fills it from a NoticeKind.
    return std::make_tuple(req("kind", &T::kind));
}

auto halvery::app_to_server::SidebarOrderSet::wireFields()
{
    using namespace wire;
    using T = SidebarOrderSet;
    // The order stays a nested value under its own key; its fields are not spread beside the tag.
    return std::make_tuple(req("order", &T::order));
}

auto halvery::app_to_server::PushRegister::wireFields()
{
    using namespace wire;
    using T = PushRegister;
    // Token and environment must be present; a registration may omit the other three, which then
    // stay nullopt.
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
    // The focused session is optional because none may have focus, while the list is required even
    // when empty.
    return std::make_tuple(
        req("sessionIds", &T::sessionIds), req("active", &T::active), opt("focusedSessionId", &T::focusedSessionId));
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
    // Units differ between cases and show only in the key: 5 here is the same span as 300 in
    // "idleSeconds".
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
    // No fields, so the tag is the whole message: {"type":"notices.reset"}.
    return std::tuple<>();
}

// These stay below the definitions: wireFields() has a deduced return type, which the compiler
// knows only once it has seen the body. Each line pairs with a HALVERY_WIRE_EXTERN in the header,
// so a new case needs both, besides its entry in AppToServer::Variant.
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
