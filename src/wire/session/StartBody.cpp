/*
 * Gives the JSON keys of a session's start and of a routine's files: `cwd` and `files` are
 * required, the rest optional. The field lists stand above the codec macros because their return
 * types are deduced.
 */
#include "wire/session/StartBody.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::StartBody::wireFields()
{
    using namespace wire;
    using T = StartBody;
    return std::make_tuple(req("cwd", &T::cwd), opt("resume", &T::resume), opt("model", &T::model),
        opt("permissionMode", &T::permissionMode), opt("effort", &T::effort), opt("agent", &T::agent),
        opt("prompt", &T::prompt), opt("id", &T::id));
}

auto halvery::RoutineFilesBody::wireFields()
{
    return std::make_tuple(wire::req("files", &RoutineFilesBody::files));
}

HALVERY_WIRE_CODEC(halvery::StartBody)
HALVERY_WIRE_CODEC(halvery::RoutineFilesBody)
