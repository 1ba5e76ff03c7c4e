#pragma once

// The lines of a session's open subagent list, in display order: one per
// subagent run, script, workflow heading, phase header and workflow agent,
// and the line that folds the earlier part, each with its row id, its height
// (24 points, 48 for a script with a summary) and what it paints. Built from
// the strip content and the panel model's fold choices; rebuilt whenever
// either changes, never on a clock tick.

#include "store/subagents/SubagentStripContent.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class SubagentPanelModel;

struct StripLine
{
    enum class Kind { agent, script, earlier, workflowHeading, phaseHeader, workflowAgent };

    static constexpr double kLineHeight = 24;
    static constexpr double kNestIndent = 12; // per depth of a subagent row; the earlier part
    static constexpr double kScriptIndent = 22; // a script listed under its subagent row
    static constexpr double kPhaseAgentPadding = 28; // an agent under a phase header

    Kind kind = Kind::agent;
    QString id;
    double height = kLineHeight;
    double indent = 0; // the earlier part's indent, from the leading edge

    std::optional<SubagentStripRow> row; // agent, workflowAgent
    std::optional<ScriptStripRow> script;
    std::optional<WorkflowGroup> group; // workflowHeading, phaseHeader, workflowAgent
    std::optional<WorkflowPhaseRow> phase; // phaseHeader
    std::optional<WorkflowAgentRow> agent; // workflowAgent
    bool isUnderPhase = false; // workflowAgent
    bool hasScriptsUnder = false; // agent: its chevron shows and folds them
    bool isExpanded = false; // the chevron's turn
    qsizetype earlierCount = 0; // earlier
    std::optional<QString> sessionFolder; // script: its command's folder is shown relative to it

    bool operator==(const StripLine &) const = default;
};

namespace StripLines {

// The open list's lines under the model's fold choices.
[[nodiscard]] QList<StripLine> build(const SubagentStripContent &content, const SubagentPanelModel &model);
// Whether the list shows a current script: always without a parent row,
// else while that row is unfolded.
[[nodiscard]] bool isShown(
    const ScriptStripRow &script, const SubagentStripContent &content, const SubagentPanelModel &model);
// The list's height in 24-point lines (a 48-point line counts 2).
[[nodiscard]] int lineCount(const QList<StripLine> &lines);

} // namespace StripLines

} // namespace halvery
