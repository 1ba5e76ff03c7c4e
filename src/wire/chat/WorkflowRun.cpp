/*
 * Lists the JSON keys of a workflow, its numbered phases and its agents. The run holds phases and
 * agents as two flat lists, and an agent points to its phase through phaseIndex instead of being
 * nested in it.
 */
#include "wire/chat/WorkflowRun.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::WorkflowPhase::wireFields()
{
    using namespace wire;
    using T = WorkflowPhase;
    return std::make_tuple(req("index", &T::index), req("title", &T::title), req("state", &T::state));
}

auto halvery::WorkflowAgent::wireFields()
{
    using namespace wire;
    using T = WorkflowAgent;
    // phaseIndex is optional so that an agent outside every phase is not mistaken for one in phase
    // 0.
    return std::make_tuple(req("index", &T::index), req("label", &T::label), opt("phaseIndex", &T::phaseIndex),
        req("state", &T::state), opt("agentId", &T::agentId), opt("agentType", &T::agentType), opt("model", &T::model),
        def("toolCount", &T::toolCount, 0, Enc::OnlyNonZero), opt("tokens", &T::tokens),
        opt("contextTokens", &T::contextTokens), opt("totalUsd", &T::totalUsd), opt("startedAt", &T::startedAt),
        opt("durationMs", &T::durationMs), opt("lastToolName", &T::lastToolName),
        def("hasTranscript", &T::hasTranscript, false, Enc::OnlyTrue), opt("runSummary", &T::runSummary));
}

auto halvery::WorkflowRun::wireFields()
{
    using namespace wire;
    using T = WorkflowRun;
    // Empty lists are left out and an absent key reads back as an empty list, so the two forms
    // mean the same. endedAt stays optional because elapsedMs gives nothing for a finished run
    // without it.
    return std::make_tuple(req("taskId", &T::taskId), opt("runId", &T::runId), req("name", &T::name),
        req("state", &T::state), req("startedAt", &T::startedAt), opt("endedAt", &T::endedAt),
        opt("transcriptDir", &T::transcriptDir), opt("totalUsd", &T::totalUsd),
        def("phases", &T::phases, QList<WorkflowPhase> {}, Enc::OmitEmpty),
        def("agents", &T::agents, QList<WorkflowAgent> {}, Enc::OmitEmpty));
}

HALVERY_WIRE_CODEC(halvery::WorkflowPhase)
HALVERY_WIRE_CODEC(halvery::WorkflowAgent)
HALVERY_WIRE_CODEC(halvery::WorkflowRun)
