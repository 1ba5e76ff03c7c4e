#pragma once

// The texts the strip shows beside its rows: the state note of a subagent
// row, the time, context and cost columns of rows, workflow headings and
// phase headers, the accessibility labels of rows and scripts, and the status
// line, time and exit note of a script. Pure; `nowMs` comes in.

#include "store/subagents/ScriptStripRow.h"
#include "store/subagents/SubagentStripRow.h"
#include "store/subagents/WorkflowGroup.h"

#include <QtCore/QString>

#include <optional>

namespace halvery {

// The three right-hand columns of a strip row, each empty when absent.
struct StripColumns
{
    QString time;
    QString context;
    QString cost;

    bool operator==(const StripColumns &) const = default;
};

namespace SubagentStripText {

// "queued", "waiting on background work", "background", or none.
[[nodiscard]] std::optional<QString> stateNote(const SubagentStripRow &row);
[[nodiscard]] StripColumns columns(const SubagentStripRow &row, double nowMs);
// "Explore subagent: Find callers, running 1m 05s".
[[nodiscard]] MarkedText accessibilityLabel(const SubagentStripRow &row, double nowMs);
[[nodiscard]] StripColumns columns(const WorkflowGroup &group, double nowMs);
[[nodiscard]] StripColumns columns(const WorkflowPhaseRow &phase, double nowMs);

// The script's run time (up to now while it runs); none without the times.
[[nodiscard]] std::optional<QString> scriptTime(const ScriptStripRow &script, double nowMs);
// "failed · exit code 2 · 12s".
[[nodiscard]] QString scriptStatusLine(const ScriptStripRow &script, double nowMs);
// "exit 1" for a finished script with an exit code; none otherwise.
[[nodiscard]] std::optional<QString> scriptNote(const ScriptStripRow &script);
// "Background script: npm test, failed, exit code 1. 3 tests failed".
[[nodiscard]] MarkedText scriptAccessibilityLabel(const ScriptStripRow &script);

} // namespace SubagentStripText

} // namespace halvery
