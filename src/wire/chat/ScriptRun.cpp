/*
 * Lists the JSON keys of a background script's state and of the pieces of output it sends.
 */
#include "wire/chat/ScriptRun.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::ScriptRun::wireFields()
{
    using namespace wire;
    using T = ScriptRun;
    return std::make_tuple(req("taskId", &T::taskId), req("state", &T::state), opt("exitCode", &T::exitCode),
        opt("endedAt", &T::endedAt), opt("parentTaskId", &T::parentTaskId), opt("hasOutput", &T::hasOutput),
        opt("runSummary", &T::runSummary));
}

auto halvery::ScriptOutputChunk::wireFields()
{
    using namespace wire;
    using T = ScriptOutputChunk;
    // The flags are required rather than defaulted: an absent `reset` read as false would add text
    // to old output that it was meant to replace.
    return std::make_tuple(req("id", &T::id), req("taskId", &T::taskId), req("text", &T::text), req("reset", &T::reset),
        req("truncated", &T::truncated), req("available", &T::available));
}

HALVERY_WIRE_CODEC(halvery::ScriptRun)
HALVERY_WIRE_CODEC(halvery::ScriptOutputChunk)
