/*
 * Shows one tool call of a subagent run through a single ToolRowView. show() turns the step into a
 * chat entry for configure(), and entryChanged() turns that entry into the ToolRow the view draws.
 * Layout, painting, find anchors and accessible text all go through this same view.
 */
#include "ui/subagents/SubagentToolStep.h"

#include "ui/subagents/SubagentStepRow.h"

namespace halvery {

SubagentToolStep::SubagentToolStep(QString reuseKind)
    : ToolViewsCell(std::move(reuseKind))
{
    // entryChanged(), layOutContent() and rowView() take the front view unchecked, so it has to
    // exist before they run.
    addView();
}

bool SubagentToolStep::show(const SubagentStep &step, bool sessionIsWorking, const QString &sessionID,
    const ChatCellEnvironment &environment)
{
    return configure(SubagentStepRow::entryFor(step, sessionIsWorking), sessionID, environment);
}

void SubagentToolStep::entryChanged()
{
    ToolRow row;
    if (const auto *entryRow = entry().asRow(); entryRow && !entryRow->model.items.isEmpty()) {
        row.item = entryRow->model.items.first();
        row.sessionIsWorking = entryRow->context.isWorking;
    } else {
        // An entry without items still gives the view a row, with the entry's id and the default
        // working flag.
        row.item.id = entry().id();
    }
    row.sessionID = sessionID();
    row.isInFold = true;
    row.store = environment().store;
    applyLocalFlags(row);
    views().front()->set(std::move(row), environment());
}

double SubagentToolStep::layOutContent(double width)
{
    return views().front()->layOut(QPointF(0, 0), width, transient());
}

void SubagentToolStep::paint(QPainter &painter, double nowMs, const Selection &selection) const
{
    paintViews(painter, nowMs, selection);
}

ChatInnerOffsets SubagentToolStep::findAnchors() const
{
    const ToolRowView &view = rowView();
    return { { view.findAnchor(), view.top() } };
}

QString SubagentToolStep::accessibleText() const
{
    return rowView().accessibleText();
}

QString SubagentToolStep::buttonHint(int button) const
{
    const QList<ToolRowView::Target> &targets = rowView().targets();
    // Button numbers count the cell's own buttons first: with 2 of them, button 3 is target 1,
    // while button 1 gives -1 and no hint.
    const int index = button - int(ownButtons().size());
    if (index < 0 || index >= targets.size() || targets[index].action != ToolRowView::Action::toggle)
        return {};
    return rowView().accessibilityHint();
}

} // namespace halvery
