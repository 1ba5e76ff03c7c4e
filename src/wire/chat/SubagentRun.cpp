/*
 * Lists the JSON keys of a subagent's progress record.
 */
#include "wire/chat/SubagentRun.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::SubagentRun::wireFields()
{
    using namespace wire;
    using T = SubagentRun;
    // Members with def need no optional: a toolCount of 0 is left out when written, and the absent
    // key reads back as 0, so the record compares equal after a round trip.
    return std::make_tuple(req("agentType", &T::agentType), req("description", &T::description),
        opt("model", &T::model), req("state", &T::state), def("isBackground", &T::isBackground, false, Enc::OnlyTrue),
        req("startedAt", &T::startedAt), opt("endedAt", &T::endedAt),
        def("toolCount", &T::toolCount, 0, Enc::OnlyNonZero), opt("contextTokens", &T::contextTokens),
        opt("totalUsd", &T::totalUsd), opt("agentId", &T::agentId), opt("transcriptPath", &T::transcriptPath),
        opt("runCost", &T::runCost));
}

HALVERY_WIRE_CODEC(halvery::SubagentRun)
