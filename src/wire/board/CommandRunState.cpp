/*
 * Maps a command run to its JSON keys and instantiates its codec.
 */
#include "wire/board/CommandRunState.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::CommandRunState::wireFields()
{
    using namespace wire;
    using T = CommandRunState;
    // "endedAt" and "exitCode" are optional, so code that reads them must handle a run without
    // either.
    return std::make_tuple(req("id", &T::id), req("sessionId", &T::sessionId), req("command", &T::command),
        req("status", &T::status), req("startedAt", &T::startedAt), opt("endedAt", &T::endedAt),
        opt("exitCode", &T::exitCode), req("output", &T::output), req("truncated", &T::truncated));
}

HALVERY_WIRE_CODEC(halvery::CommandRunState)
