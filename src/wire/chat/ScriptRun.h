#pragma once

#include "wire/chat/RunSummary.h"
#include "wire/chat/SubagentRun.h"
#include "wire/coding/WireCoding.h"

namespace halvery {

// A background script's state, on the chat item that started it.
struct ScriptRun
{
    QString taskId; // also names the script among the session's background tasks and output chunks
    SubagentState state = SubagentState::running;
    std::optional<qint64> exitCode;
    std::optional<double> endedAt; // ms since 1970
    std::optional<QString> parentTaskId;
    std::optional<bool> hasOutput; // absent when the server does not say; false is kept
    std::optional<RunSummary> runSummary;

    bool operator==(const ScriptRun &) const = default;

    static auto wireFields();
};

// One piece of a background script's output. Its keys sit in the message
// object beside the message's type tag. `id` and `taskId` together name one
// script's output stream.
struct ScriptOutputChunk
{
    QString id; // the session that runs the script
    QString taskId;
    QString text;
    bool reset = false; // true: replaces everything received before; false: follows on
    bool truncated = false; // part of the output was left out
    bool available = false; // false: the output is gone

    bool operator==(const ScriptOutputChunk &) const = default;

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::ScriptRun)
HALVERY_WIRE_EXTERN(halvery::ScriptOutputChunk)
