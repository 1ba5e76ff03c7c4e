/*
 * Lists the JSON keys of a chat item and of the tool call it may carry. A key marked opt fills an
 * optional member, so absence survives reading and stays distinct from false, zero or empty text.
 */
#include "wire/chat/ChatItem.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::ToolCall::wireFields()
{
    using namespace wire;
    using T = ToolCall;
    // `result` has to stay optional: isRunning takes an absent result as a call still running,
    // while an empty text counts as finished.
    return std::make_tuple(req("useId", &T::useId), req("name", &T::name), req("input", &T::input),
        opt("result", &T::result), opt("isError", &T::isError), opt("inputCutAt", &T::inputCutAt),
        opt("resultCutAt", &T::resultCutAt), opt("resultAt", &T::resultAt), opt("resultPath", &T::resultPath),
        opt("inputPath", &T::inputPath));
}

auto halvery::ChatItem::wireFields()
{
    using namespace wire;
    using T = ChatItem;
    // Just id, at, kind and text are required. Members held as SharedOptional are listed with the
    // same opt as the std::optional ones.
    return std::make_tuple(req("id", &T::id), req("at", &T::at), req("kind", &T::kind), req("text", &T::text),
        opt("tool", &T::tool), opt("cost", &T::cost), opt("workedMs", &T::workedMs),
        opt("turnOutcome", &T::turnOutcome), opt("images", &T::images), opt("files", &T::files),
        opt("parentToolUseId", &T::parentToolUseId), opt("sender", &T::sender), opt("messageId", &T::messageId),
        opt("subagent", &T::subagent), opt("queued", &T::queued), opt("removed", &T::removed), opt("level", &T::level),
        opt("hasBoardSnapshot", &T::hasBoardSnapshot), opt("costUsd", &T::costUsd), opt("workflow", &T::workflow),
        opt("script", &T::script), opt("runSummary", &T::runSummary), opt("sentBy", &T::sentBy),
        opt("callCost", &T::callCost), opt("hidden", &T::hidden), opt("attachmentType", &T::attachmentType),
        opt("showsFullText", &T::showsFullText));
}

HALVERY_WIRE_CODEC(halvery::ToolCall)
HALVERY_WIRE_CODEC(halvery::ChatItem)
