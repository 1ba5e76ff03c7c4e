// The JSON forms of the server messages about the whole server: limits,
// settings, notices, MCP and hooks listings, push, script output and errors.

#include "wire/messages/ServerToApp.h"

#include "wire/coding/WireRecordCodec.h"

// This table and those below pair JSON keys with members and leave out "type", which the encoder
// adds and the decoder has already used to choose the record.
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
    // Diagnostics uses the key `enabled` as well, so the tag alone tells which setting a message
    // is about.
    return std::make_tuple(req("enabled", &T::enabled));
}

auto halvery::server_to_app::Diagnostics::wireFields()
{
    using namespace wire;
    using T = Diagnostics;
    // Both keys are required: the switch is not accepted without its `changedAt`.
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
    // The configuration is nested under its own key, so its keys cannot collide with those of the
    // message.
    return std::make_tuple(req("config", &T::config));
}

auto halvery::server_to_app::McpServers::wireFields()
{
    using namespace wire;
    using T = McpServers;
    // `reconnect` may be absent, and a listing without it is still complete; `id` and `servers`
    // may not.
    return std::make_tuple(req("id", &T::id), req("servers", &T::servers), opt("reconnect", &T::reconnect));
}

auto halvery::server_to_app::HooksListing::wireFields()
{
    using namespace wire;
    using T = HooksListing;
    // The listing is one nested object beside `id`; its events, policy and modes have their own
    // tables in HooksListing.cpp.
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
    // The result's keys stand directly in the message object, with no `result` key around them. A
    // flattened record therefore must not use "type" as a key, since the tag would overwrite it on
    // encoding.
    return std::make_tuple(flat(&T::result));
}

auto halvery::server_to_app::ScriptOutput::wireFields()
{
    using namespace wire;
    using T = ScriptOutput;
    // Flattened too: a reader finds the chunk's keys at the top level and no key named `chunk`.
    return std::make_tuple(flat(&T::chunk));
}

auto halvery::server_to_app::WaitingDue::wireFields()
{
    using namespace wire;
    using T = WaitingDue;
    // The member name `due` does not appear in the JSON, so renaming it leaves the wire form
    // unchanged.
    return std::make_tuple(flat(&T::due));
}

auto halvery::server_to_app::Error::wireFields()
{
    using namespace wire;
    using T = Error;
    // An error need not belong to anything with an id, so just the text is required.
    return std::make_tuple(req("message", &T::message), opt("id", &T::id));
}

auto halvery::server_to_app::PairingCodeUsed::wireFields()
{
    using namespace wire;
    using T = PairingCodeUsed;
    // The keys come from the table of the type of `used`; changing that record changes this
    // message as well.
    return std::make_tuple(flat(&T::used));
}

// A new message in this group needs both a wireFields body above and a line here. The bodies come
// first because their return type is deduced and is not known before the definition.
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
