#pragma once

// What the painted rows of a run's steps that are drawn from one step share:
// the nested run header (NestedRunRow), the prompt card (SubagentPromptCard)
// and the text rows (SubagentStepCell). A row shows its step, carries the
// step's find anchor at its top, and paints a selection that may cover
// several of its texts (the steps list selects across rows and texts). A
// button may say what pressing it does, for assistive technology.
//
// StepText is the caption over a Markdown text that the prompt card and the
// text rows draw.

#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/list/ChatTextElement.h"
#include "ui/chat/rows/ChatMarkdownElement.h"
#include "ui/markdown/ChatMarkdownTheme.h"
#include "ui/subagents/SubagentStep.h"

#include <utility>

namespace halvery {

class SubagentStepRow : public ChatRowCell
{
public:
    // The selected part (start, length) of each text, in texts() order.
    using Ranges = QList<std::pair<int, int>>;

    explicit SubagentStepRow(QString reuseKind);

    // Shows a step; answers whether the layout was kept.
    bool show(const SubagentStep &step, const QString &sessionID, const ChatCellEnvironment &environment);
    [[nodiscard]] const SubagentStep &step() const { return m_step; }

    // The entry a step is shown with (its id, its item, the working flag).
    [[nodiscard]] static ChatListEntry entryFor(const SubagentStep &step, bool sessionIsWorking);

    void paint(QPainter &painter, double nowMs, const Selection &selection) const final;
    // Paints the row with `ranges` selected.
    virtual void paintRanges(QPainter &painter, double nowMs, const Ranges &ranges) const = 0;
    [[nodiscard]] ChatInnerOffsets findAnchors() const override;
    // What pressing a button does, read by assistive technology (empty: nothing to say).
    [[nodiscard]] virtual QString buttonHint(int button) const
    {
        Q_UNUSED(button);
        return {};
    }

protected:
    SubagentStep m_step;
};

// A caption over a Markdown text; either may be absent.
struct StepText
{
    static constexpr double kCaptionSpacing = 2;

    ChatTextElement caption;
    ChatMarkdownElement body;
    bool hasCaption = false;
    bool hasBody = false;

    void setCaption(AttributedTextPtr text);
    void clearCaption() { hasCaption = false; }
    // The Markdown of `markdown` with the find matches of `findKey`.
    void setBody(const QString &markdown, const ChatMarkdownTheme &theme, const std::optional<QString> &findKey,
        const ChatCellEnvironment &environment);
    void clearBody() { hasBody = false; }
    // Lays both out at `width` from `origin`; gives the height.
    double layOut(double width, QPointF origin);
    void paint(QPainter &painter, const MarkdownColors &colors, double nowMs, const SubagentStepRow::Ranges &ranges) const;
    [[nodiscard]] QList<const ChatTextElement *> texts() const;
};

} // namespace halvery
