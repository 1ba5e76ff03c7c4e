#pragma once

// A painted row of a run's steps that is text: an item of the agent as
// Markdown (selectable, with its find key), the run's report headed "Result"
// or "Error" (red), or the statistics line. Prompts and received messages are
// SubagentPromptCard rows, nested runs NestedRunRow headers, tool calls
// SubagentToolStep lines. The row is drawn in its own coordinates at the
// width the list gives it (the list indents it by its depth).

#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/list/ChatTextElement.h"
#include "ui/chat/rows/ChatMarkdownElement.h"
#include "ui/subagents/SubagentStep.h"

namespace halvery {

class SubagentStepCell final : public ChatRowCell
{
public:
    explicit SubagentStepCell(QString reuseKind = QStringLiteral("subagentStep"));

    // Shows a step; answers whether the layout was kept.
    bool show(const SubagentStep &step, const QString &sessionID, const ChatCellEnvironment &environment);
    [[nodiscard]] const SubagentStep &step() const { return m_step; }

    void paint(QPainter &painter, double nowMs, const Selection &selection) const override;
    [[nodiscard]] QList<const ChatTextElement *> texts() const override;
    [[nodiscard]] ChatInnerOffsets findAnchors() const override;
    [[nodiscard]] QString accessibleText() const override;

    // The entry a step is shown with (its id, its item, the working flag).
    [[nodiscard]] static ChatListEntry entryFor(const SubagentStep &step, bool sessionIsWorking);

protected:
    void entryChanged() override;
    double layOutContent(double width) override;

private:
    SubagentStep m_step;
    ChatTextElement m_caption; // the report's heading, the statistics line
    ChatMarkdownElement m_body;
    bool m_hasCaption = false;
    bool m_hasBody = false;
};

} // namespace halvery
