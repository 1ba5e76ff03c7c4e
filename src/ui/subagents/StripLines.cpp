/*
 * Flattens the strip's content into the list of lines to show, top to bottom, leaving out what is
 * folded away. build() walks the listed entries, then adds the "earlier" line and, when that is
 * open, what lies under it. The Builder appends each line with its kind, id and indent and the
 * data the painter reads for that kind. Fold states come from the panel model at build time, so
 * the list has to be built again after a fold changes.
 */
#include "ui/subagents/StripLines.h"

#include "store/shell/window/SubagentPanelModel.h"

#include <cmath>

namespace halvery::StripLines {

namespace {

// Holds references to the content and the model, so it must not outlive the build() call that
// makes it.
struct Builder
{
    const SubagentStripContent &content;
    const SubagentPanelModel &model;
    QList<StripLine> lines;

    void agent(const SubagentStripRow &row, double indent)
    {
        StripLine line;
        line.kind = StripLine::Kind::agent;
        line.id = row.id;
        line.indent = indent;
        line.row = row;
        line.hasScriptsUnder = content.hasScriptsUnder(row.id);
        line.isExpanded = model.isAgentOpen(row.id, content);
        lines.append(std::move(line));
    }

    void script(const ScriptStripRow &script, double indent)
    {
        StripLine line;
        line.kind = StripLine::Kind::script;
        line.id = script.id();
        line.indent = indent;
        // A summary takes a second text line, which layOut() centres around the middle of this
        // height and lineCount() counts as two.
        line.height = script.summary ? 2 * StripLine::kLineHeight : StripLine::kLineHeight;
        line.script = script;
        line.sessionFolder = content.sessionFolder();
        lines.append(std::move(line));
    }

    void workflowAgent(const WorkflowGroup &group, const WorkflowAgentRow &agent, bool underPhase, double indent)
    {
        StripLine line;
        line.kind = StripLine::Kind::workflowAgent;
        line.id = agent.id;
        line.indent = indent;
        // The agent is also given as a subagent row, so the painter can lay out and draw both
        // kinds with the same code.
        line.row = SubagentStripRow::fromWorkflowAgent(agent);
        line.group = group;
        line.agent = agent;
        line.isUnderPhase = underPhase;
        lines.append(std::move(line));
    }

    void workflow(const WorkflowGroup &group, double indent)
    {
        StripLine heading;
        heading.kind = StripLine::Kind::workflowHeading;
        heading.id = workflowRowID(group);
        heading.indent = indent;
        heading.group = group;
        heading.isExpanded = model.isWorkflowOpen(group);
        // Appended as a copy, not moved, because isExpanded is still read afterwards.
        lines.append(heading);
        if (!heading.isExpanded)
            return;
        // A phase gets its header even when it has no agents. Agents outside any phase follow
        // after the last phase.
        for (const WorkflowPhaseRow &phase : group.phases) {
            StripLine header;
            header.kind = StripLine::Kind::phaseHeader;
            header.id = phaseRowID(group, phase);
            header.indent = indent;
            header.group = group;
            header.phase = phase;
            header.isExpanded = model.isPhaseOpen(group, phase);
            lines.append(header);
            if (header.isExpanded) {
                for (const WorkflowAgentRow &agent : phase.agents)
                    workflowAgent(group, agent, true, indent);
            }
        }
        for (const WorkflowAgentRow &agent : group.unphasedAgents)
            workflowAgent(group, agent, false, indent);
    }
};

} // namespace

bool isShown(const ScriptStripRow &script, const SubagentStripContent &content, const SubagentPanelModel &model)
{
    // A script without a parent row is always shown; one under a subagent only while that subagent
    // is unfolded.
    if (!script.parentRowID)
        return true;
    return model.isAgentOpen(*script.parentRowID, content);
}

QList<StripLine> build(const SubagentStripContent &content, const SubagentPanelModel &model)
{
    Builder b { content, model, {} };
    // One line per entry plus the earlier line; open workflows add more, and the list then grows
    // by itself.
    b.lines.reserve(content.listed().size() + 1);
    for (const StripListEntry &entry : content.listed()) {
        if (const WorkflowGroup *group = entry.workflow())
            b.workflow(*group, 0);
        else if (const SubagentStripRow *row = entry.agent())
            b.agent(*row, 0);
        else if (const ScriptStripRow *script = entry.script(); script && isShown(*script, content, model))
            b.script(*script, 0);
    }
    // Counts entries, not lines: two runs, a script and a workflow with five agents make 4. At 0
    // the line is left out.
    const qsizetype earlier
        = content.earlier().size() + content.earlierScripts().size() + content.earlierWorkflows().size();
    if (earlier > 0) {
        StripLine line;
        line.kind = StripLine::Kind::earlier;
        line.id = QStringLiteral("earlier");
        line.earlierCount = earlier;
        line.isExpanded = model.isEarlierOpen();
        b.lines.append(line);
        if (model.isEarlierOpen()) {
            for (const SubagentStripRow &row : content.earlier())
                b.agent(row, StripLine::kNestIndent);
            for (const ScriptStripRow &script : content.earlierScripts())
                b.script(script, StripLine::kNestIndent);
            for (const WorkflowGroup &group : content.earlierWorkflows())
                b.workflow(group, StripLine::kNestIndent);
        }
    }
    return b.lines;
}

int lineCount(const QList<StripLine> &lines)
{
    double total = 0;
    for (const StripLine &line : lines)
        total += line.height;
    // Measured in text lines, so a script with a summary and one without give 3. Rounding absorbs
    // floating-point error in the sum.
    return int(std::lround(total / StripLine::kLineHeight));
}

} // namespace halvery::StripLines
