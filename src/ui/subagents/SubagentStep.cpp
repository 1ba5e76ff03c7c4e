/*
 * Flattens a run and the runs inside it into one list of rows, and names each row for the list and
 * for find. rows() adds the optional prompt and starts appendLevel(), which calls itself for
 * nested runs. All levels share the output list and the set of call ids already expanded, so rows
 * come out in reading order.
 */
#include "ui/subagents/SubagentStep.h"

#include "store/subagents/SubagentRunText.h"
#include "ui/subagents/SubagentRunSteps.h"

#include <QtCore/QSet>

namespace halvery {

namespace {

void appendLevel(
    QList<SubagentStep> &out, const ChatItem &run, const QList<ChatItem> &children, int depth, QSet<QString> &listed)
{
    // The same `children` list goes down to every level unchanged; shownChildren() picks from it
    // by the run it is given.
    for (const ChatItem &child : SubagentRunSteps::shownChildren(run, children)) {
        SubagentStep step;
        step.depth = depth;
        step.item = child;
        // The order of these tests decides the kind: an item with a subagent becomes a header even
        // if it carries a tool as well.
        if (child.subagent) {
            step.kind = SubagentStep::Kind::nested;
            out.append(step);
            // A run that names one of the runs it sits in would never end.
            const QString id = SubagentRunSteps::callID(child);
            // If A holds B and B names A, A gets a header row inside B but no second level. Ids
            // stay in the set after a level ends, so a run met twice is expanded the first time
            // only.
            if (!listed.contains(id)) {
                listed.insert(id);
                appendLevel(out, child, children, depth + 1, listed);
            }
        } else if (const std::optional<MarkedText> sender = SubagentRunText::receivedSender(child)) {
            step.kind = SubagentStep::Kind::received;
            step.text = MarkedText::prose(child.text);
            step.label = *sender;
            out.append(step);
        } else if (child.tool) {
            step.kind = SubagentStep::Kind::tool;
            out.append(step);
        } else {
            step.kind = SubagentStep::Kind::text;
            step.text = MarkedText::prose(child.text);
            out.append(step);
        }
    }
    // The report and the statistics line follow the children at the children's depth. A nested run
    // with its header at depth 0 thus has them at depth 1.
    if (const std::optional<QString> report = SubagentRunText::report(run)) {
        SubagentStep step;
        step.kind = SubagentStep::Kind::report;
        step.depth = depth;
        step.item = run;
        step.text = MarkedText::prose(*report);
        // A result without an error flag counts as a success.
        step.isError = run.tool && run.tool->isError.value_or(false);
        step.label = step.isError ? MarkedText(u"Error") : MarkedText(u"Result");
        out.append(step);
    }
    if (run.subagent) {
        SubagentStep step;
        step.kind = SubagentStep::Kind::stats;
        step.depth = depth;
        step.item = run;
        step.text = SubagentRunText::statsText(*run.subagent);
        out.append(step);
    }
}

} // namespace

QString SubagentStep::id() const
{
    // A run's prompt, report and statistics rows all hold the run's own item, so its bare id would
    // repeat. A nested run "r1" has the rows "r1", "report:r1" and "stats:r1".
    switch (kind) {
    case Kind::prompt:
        return QStringLiteral("prompt:") + item.id;
    case Kind::report:
        return QStringLiteral("report:") + item.id;
    case Kind::stats:
        return QStringLiteral("stats:") + item.id;
    case Kind::nested:
    case Kind::received:
    case Kind::tool:
    case Kind::text:
        break;
    }
    return item.id;
}

std::optional<QString> SubagentStep::findKey() const
{
    // Differs from findAnchor() in two kinds: a tool row has an anchor but no key, and a nested
    // run's key ends in ":title" while its anchor does not.
    switch (kind) {
    case Kind::received:
    case Kind::text:
        return QStringLiteral("c:") + item.id;
    case Kind::report:
        return QStringLiteral("c:") + item.id + QStringLiteral(":report");
    case Kind::nested:
        return QStringLiteral("c:") + item.id + QStringLiteral(":title");
    case Kind::prompt:
    case Kind::tool:
    case Kind::stats:
        break;
    }
    return std::nullopt;
}

std::optional<QString> SubagentStep::findAnchor() const
{
    switch (kind) {
    case Kind::received:
    case Kind::text:
    case Kind::nested:
    case Kind::tool:
        return QStringLiteral("find-c:") + item.id;
    case Kind::report:
        return QStringLiteral("find-c:") + item.id + QStringLiteral(":report");
    case Kind::prompt:
    case Kind::stats:
        break;
    }
    return std::nullopt;
}

QList<SubagentStep> SubagentStep::rows(const ChatItem &run, const QList<ChatItem> &children, bool withPrompt)
{
    QList<SubagentStep> out;
    if (withPrompt) {
        if (const std::optional<QString> prompt = SubagentRunText::prompt(run)) {
            SubagentStep step;
            step.kind = Kind::prompt;
            step.item = run;
            step.text = MarkedText::prose(*prompt);
            step.label = u"Prompt";
            out.append(step);
        }
    }
    // The outer run counts as listed from the start, so a descendant that names it cannot expand
    // it again.
    QSet<QString> listed { SubagentRunSteps::callID(run) };
    appendLevel(out, run, children, 0, listed);
    return out;
}

} // namespace halvery
