/*
 * Lists the JSON keys of the session summary, of small records it carries and of two that travel
 * beside it. Each entry ties a key to a member pointer, so a member left out of its list has no
 * JSON key here, though the defaulted operator== still compares it. SessionInfo nests the context,
 * background task and routine records defined above it, along with PendingPermissionInfo from the
 * permission header.
 */
#include "wire/session/SessionInfo.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::ContextUsage::wireFields()
{
    using namespace wire;
    using T = ContextUsage;
    return std::make_tuple(
        req("usedTokens", &T::usedTokens), req("windowTokens", &T::windowTokens), req("percent", &T::percent));
}

auto halvery::BackgroundTask::wireFields()
{
    using namespace wire;
    using T = BackgroundTask;
    // The kind is a strict enum with no unknown value, while both parent links and the start time
    // may be absent.
    return std::make_tuple(req("taskId", &T::taskId), req("kind", &T::kind), req("description", &T::description),
        opt("toolUseId", &T::toolUseId), opt("parentTaskId", &T::parentTaskId), opt("startedAt", &T::startedAt));
}

auto halvery::RoutineSession::wireFields()
{
    using namespace wire;
    using T = RoutineSession;
    return std::make_tuple(req("id", &T::id), req("name", &T::name));
}

auto halvery::WaitingDue::wireFields()
{
    using namespace wire;
    using T = WaitingDue;
    // These keys share one object with the message's type tag, so a new key must not clash with
    // that tag.
    return std::make_tuple(req("id", &T::id), req("waitingSince", &T::waitingSince), req("title", &T::title),
        req("body", &T::body), opt("requestId", &T::requestId), opt("notificationId", &T::notificationId));
}

auto halvery::AwakeState::wireFields()
{
    using namespace wire;
    using T = AwakeState;
    return std::make_tuple(req("isEnabled", &T::isEnabled), req("isHeld", &T::isHeld));
}

auto halvery::SessionInfo::wireFields()
{
    using namespace wire;
    using T = SessionInfo;
    // The first nine keys are required; the rest may be absent, which is distinct from false or 0.
    // The attention key alone is lenient: its enum is strict and has no unknown value, so a bad
    // string there reads as absent instead of spoiling the whole summary. The optional enums
    // effort, endedReason, turnEnd and activity are tolerant and have an unknown entry of their
    // own.
    return std::make_tuple(req("id", &T::id), req("sessionId", &T::sessionId), req("cwd", &T::cwd),
        req("title", &T::title), req("status", &T::status), req("model", &T::model),
        req("permissionMode", &T::permissionMode), req("createdAt", &T::createdAt), req("updatedAt", &T::updatedAt),
        opt("endedReason", &T::endedReason), opt("error", &T::error), opt("effort", &T::effort),
        opt("costUsd", &T::costUsd), opt("cacheWriteTokens", &T::cacheWriteTokens), opt("context", &T::context),
        opt("waitingSince", &T::waitingSince), opt("waitingReason", &T::waitingReason), opt("preview", &T::preview),
        opt("turnFailedAt", &T::turnFailedAt), opt("workingSince", &T::workingSince),
        opt("seenBoardAt", &T::seenBoardAt), opt("seenWaitSince", &T::seenWaitSince),
        opt("boardUpdatedAt", &T::boardUpdatedAt), opt("lastReplyAt", &T::lastReplyAt),
        opt("cacheTouchedAt", &T::cacheTouchedAt), opt("cacheTtlSeconds", &T::cacheTtlSeconds),
        opt("cacheRewriteUsd", &T::cacheRewriteUsd), opt("noTurnYet", &T::noTurnYet), opt("boardOff", &T::boardOff),
        opt("backgroundTasksOff", &T::backgroundTasksOff), opt("folderMissing", &T::folderMissing),
        opt("asleep", &T::asleep), opt("finishedAt", &T::finishedAt), opt("archivedAt", &T::archivedAt),
        opt("sessionRef", &T::sessionRef), opt("turnEnd", &T::turnEnd), opt("liveSince", &T::liveSince),
        opt("agent", &T::agent), opt("openPicks", &T::openPicks), opt("openChecks", &T::openChecks),
        opt("progress", &T::progress), opt("activity", &T::activity), opt("permission", &T::permission),
        opt("background", &T::background), lenientOpt("attention", &T::attention), opt("routine", &T::routine),
        opt("transcriptMissing", &T::transcriptMissing));
}

// The header declares wireFields() with a deduced return type and no body, so it can be used only
// after the definitions above; a new record needs its definition before its line here.
HALVERY_WIRE_CODEC(halvery::ContextUsage)
HALVERY_WIRE_CODEC(halvery::BackgroundTask)
HALVERY_WIRE_CODEC(halvery::RoutineSession)
HALVERY_WIRE_CODEC(halvery::WaitingDue)
HALVERY_WIRE_CODEC(halvery::AwakeState)
HALVERY_WIRE_CODEC(halvery::SessionInfo)
