/*
 * Pairs the JSON keys of the API's request bodies and reply wrappers with the members that hold
 * their values. Each record has one table, and the codec macro is then applied to each record at
 * the end. A record's JSON form is changed in its table alone, since none of them has hooks.
 */
#include "net/api/ApiBodies.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::api::PairBody::wireFields()
{
    using namespace wire;
    // The quoted names are the keys in the JSON and must match what the server uses; a member can
    // be renamed without changing them.
    return std::make_tuple(
        req("code", &PairBody::code), req("name", &PairBody::name), req("platform", &PairBody::platform));
}

auto halvery::api::RestoreBody::wireFields()
{
    return std::make_tuple(wire::req("ids", &RestoreBody::ids));
}

auto halvery::api::RemoveFolderBody::wireFields()
{
    return std::make_tuple(wire::req("cwd", &RemoveFolderBody::cwd));
}

auto halvery::api::RunBody::wireFields()
{
    return std::make_tuple(wire::req("command", &RunBody::command));
}

auto halvery::api::RoutineEnabledBody::wireFields()
{
    return std::make_tuple(wire::req("enabled", &RoutineEnabledBody::enabled));
}

auto halvery::api::OpenFolderBody::wireFields()
{
    using namespace wire;
    return std::make_tuple(req("path", &OpenFolderBody::path), req("editor", &OpenFolderBody::editor));
}

auto halvery::api::SaveOptionsBody::wireFields()
{
    using namespace wire;
    // The value under "options" is a record itself, so its inner keys are not listed here.
    return std::make_tuple(req("path", &SaveOptionsBody::path), req("options", &SaveOptionsBody::options));
}

auto halvery::api::CompactAskBody::wireFields()
{
    // The one optional key among these tables, matching the std::optional member; the others are
    // all required.
    return std::make_tuple(wire::opt("instructions", &CompactAskBody::instructions));
}

auto halvery::api::RoutineRunsBody::wireFields()
{
    return std::make_tuple(wire::req("runs", &RoutineRunsBody::runs));
}

auto halvery::api::RoutineRunBody::wireFields()
{
    // The singular key holds one run, whereas "runs" above holds a list, so the two wrappers are
    // not interchangeable.
    return std::make_tuple(wire::req("run", &RoutineRunBody::run));
}

auto halvery::api::RoutineInfoBody::wireFields()
{
    return std::make_tuple(wire::req("routine", &RoutineInfoBody::routine));
}

auto halvery::api::ClearedBody::wireFields()
{
    return std::make_tuple(wire::req("removed", &ClearedBody::removed));
}

auto halvery::api::RestoredBody::wireFields()
{
    return std::make_tuple(wire::req("restored", &RestoredBody::restored));
}

auto halvery::api::PeerGrantAnswer::wireFields()
{
    return std::make_tuple(wire::req("token", &PeerGrantAnswer::token));
}

auto halvery::api::WorkflowAgentChatBody::wireFields()
{
    return std::make_tuple(wire::req("items", &WorkflowAgentChatBody::items));
}

// These lines stay below the tables: a function with a deduced return type cannot be called before
// its body has been seen.
HALVERY_WIRE_CODEC(halvery::api::PairBody)
HALVERY_WIRE_CODEC(halvery::api::RestoreBody)
HALVERY_WIRE_CODEC(halvery::api::RemoveFolderBody)
HALVERY_WIRE_CODEC(halvery::api::RunBody)
HALVERY_WIRE_CODEC(halvery::api::RoutineEnabledBody)
HALVERY_WIRE_CODEC(halvery::api::OpenFolderBody)
HALVERY_WIRE_CODEC(halvery::api::SaveOptionsBody)
HALVERY_WIRE_CODEC(halvery::api::CompactAskBody)
HALVERY_WIRE_CODEC(halvery::api::RoutineRunsBody)
HALVERY_WIRE_CODEC(halvery::api::RoutineRunBody)
HALVERY_WIRE_CODEC(halvery::api::RoutineInfoBody)
HALVERY_WIRE_CODEC(halvery::api::ClearedBody)
HALVERY_WIRE_CODEC(halvery::api::RestoredBody)
HALVERY_WIRE_CODEC(halvery::api::PeerGrantAnswer)
HALVERY_WIRE_CODEC(halvery::api::WorkflowAgentChatBody)
