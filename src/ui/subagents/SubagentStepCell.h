#pragma once

// A painted row of a run's steps that is text: an item of the agent as
// Markdown (selectable, with its find key), the run's report headed "Result"
// or "Error" (red), or the statistics line. Prompts and received messages are
// SubagentPromptCard rows, nested runs NestedRunRow headers, tool calls
// SubagentToolStep lines. The row is drawn in its own coordinates at the
// width the list gives it (the list indents it by its depth).

#include "ui/subagents/SubagentStepRow.h"

namespace halvery {

class SubagentStepCell final : public SubagentStepRow
{
public:
    explicit SubagentStepCell(QString reuseKind = QStringLiteral("subagentStep"));

    void paintRanges(QPainter &painter, double nowMs, const Ranges &ranges) const override;
    [[nodiscard]] QList<const ChatTextElement *> texts() const override { return m_text.texts(); }
    [[nodiscard]] QString accessibleText() const override;

protected:
    void entryChanged() override;
    double layOutContent(double width) override { return m_text.layOut(width, QPointF(0, 0)); }

private:
    StepText m_text; // the caption: the report's heading, the statistics line
};

} // namespace halvery
