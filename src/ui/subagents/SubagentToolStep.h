#pragma once

// A tool call among a run's steps, painted in the steps list as the tool rows
// draw a call inside a fold: its fold line (symbol, title, spinner while it
// runs) that opens into the call's details. Its open state is the session's,
// as in the chat.

#include "ui/subagents/SubagentStep.h"
#include "ui/tools/ToolViewsCell.h"

namespace halvery {

class SubagentToolStep final : public ToolViewsCell
{
public:
    explicit SubagentToolStep(QString reuseKind = QStringLiteral("subagentTool"));

    // Shows a tool step; answers whether the layout was kept.
    bool show(const SubagentStep &step, bool sessionIsWorking, const QString &sessionID,
        const ChatCellEnvironment &environment);
    // Reads the open state again (after a click changed it).
    void refresh() { rebuild(); }

    void paint(QPainter &painter, double nowMs, const Selection &selection) const override;
    [[nodiscard]] ChatInnerOffsets findAnchors() const override;
    [[nodiscard]] QString accessibleText() const override;
    // What pressing a button does, for assistive technology: the fold line
    // shows or hides the details.
    [[nodiscard]] QString buttonHint(int button) const;
    [[nodiscard]] const ToolRowView &rowView() const { return *views().front(); }

protected:
    void entryChanged() override;
    double layOutContent(double width) override;
};

} // namespace halvery
