#pragma once

// One entry of the strip's flat list: a workflow, a subagent row or a script.

#include "store/subagents/ScriptStripRow.h"
#include "store/subagents/SubagentStripRow.h"
#include "store/subagents/WorkflowGroup.h"

#include <variant>

namespace halvery {

struct StripListEntry
{
    std::variant<WorkflowGroup, SubagentStripRow, ScriptStripRow> value;

    bool operator==(const StripListEntry &) const = default;

    // "workflowrun:" + task id, the row's id, or "script:" + task id.
    [[nodiscard]] QString id() const;

    [[nodiscard]] const WorkflowGroup *workflow() const { return std::get_if<WorkflowGroup>(&value); }
    [[nodiscard]] const SubagentStripRow *agent() const { return std::get_if<SubagentStripRow>(&value); }
    [[nodiscard]] const ScriptStripRow *script() const { return std::get_if<ScriptStripRow>(&value); }
};

// "workflowrun:" + task id.
[[nodiscard]] QString workflowRowID(const WorkflowGroup &group);
// "workflowphase:" + task id + ":" + phase index.
[[nodiscard]] QString phaseRowID(const WorkflowGroup &group, const WorkflowPhaseRow &phase);

} // namespace halvery
