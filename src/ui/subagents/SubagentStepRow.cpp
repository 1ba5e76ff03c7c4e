/*
 * Carries a step into the chat list's cell machinery and draws a caption over a Markdown body.
 * show() stores the step and configures the cell, paint() turns a single selection into ranges for
 * paintRanges(), and StepText lays out and paints both texts. Ranges are matched to texts by
 * position, so texts() and paint() must keep the same order.
 */
#include "ui/subagents/SubagentStepRow.h"

#include "ui/markdown/ChatMarkdownCache.h"

namespace halvery {

SubagentStepRow::SubagentStepRow(QString reuseKind)
    : ChatRowCell(std::move(reuseKind))
{
}

ChatListEntry SubagentStepRow::entryFor(const SubagentStep &step, bool sessionIsWorking)
{
    ChatRowModel model;
    model.id = step.id();
    model.items = { step.item };
    ChatRowContext context;
    context.isWorking = sessionIsWorking;
    return ChatListEntry::row(std::move(model), std::move(context), ChatRowCost::none());
}

bool SubagentStepRow::show(const SubagentStep &step, const QString &sessionID, const ChatCellEnvironment &environment)
{
    // Compared before m_step is overwritten; afterwards the two would always be equal.
    const bool sameStep = m_step == step;
    m_step = step;
    const bool kept = configure(entryFor(step, false), sessionID, environment);
    // The entry holds only the step's id and item, so a change of its text, label, depth or error
    // flag does not show there. Such a change is applied here and reported as a layout not kept.
    if (kept && !sameStep) {
        entryChanged();
        invalidateLayout();
        return false;
    }
    return kept;
}

void SubagentStepRow::paint(QPainter &painter, double nowMs, const Selection &selection) const
{
    Ranges ranges;
    if (selection.element >= 0 && selection.length > 0) {
        // Texts before the selected one get empty ranges: element 1 with start 4 and length 3
        // gives {0, 0}, {4, 3}.
        ranges.resize(selection.element + 1, std::pair { 0, 0 });
        ranges[selection.element] = { selection.start, selection.length };
    }
    paintRanges(painter, nowMs, ranges);
}

ChatInnerOffsets SubagentStepRow::findAnchors() const
{
    if (const std::optional<QString> anchor = m_step.findAnchor())
        return { { *anchor, 0 } };
    return {};
}

void StepText::setCaption(AttributedTextPtr text)
{
    caption.setText(std::move(text));
    hasCaption = true;
}

void StepText::setBody(const QString &markdown, const ChatMarkdownTheme &theme, const std::optional<QString> &findKey,
    const ChatCellEnvironment &environment)
{
    const ChatMarkdownRendering rendering = ChatMarkdownCache::shared().rendering(markdown, theme);
    // Matches are sought in the rendered plain text, so their positions do not count Markdown
    // marks. Without a key or a query there are none.
    const QList<FindTextMatch> matches = findKey && !environment.findHighlight.query.isEmpty()
        ? environment.findHighlight.textMatches(rendering.plainText, findKey)
        : QList<FindTextMatch> {};
    body.setRendering(rendering, matches, theme.colors, theme.baseSize());
    // Markdown that renders to nothing counts as no body, so layOut() adds no caption spacing for
    // it.
    hasBody = !body.isEmpty();
}

double StepText::layOut(double width, QPointF origin)
{
    double y = 0;
    if (hasCaption) {
        caption.origin = origin;
        y = caption.layOut(width);
    }
    if (hasBody) {
        if (hasCaption)
            y += kCaptionSpacing;
        const double height = body.layOut(width);
        // With a caption 14 high the body starts at 16, and a body 40 high makes the whole 56.
        body.moveTo(origin + QPointF(0, y));
        y += height;
    }
    return y;
}

void StepText::paint(
    QPainter &painter, const MarkdownColors &colors, double nowMs, const SubagentStepRow::Ranges &ranges) const
{
    // Texts in texts() order: the caption, then the body's.
    int first = 0;
    if (hasCaption) {
        caption.paint(painter, colors, ranges.value(0, std::pair { 0, 0 }));
        first = 1;
    }
    if (hasBody) {
        ChatMarkdownElement::PaintState state;
        state.nowMs = nowMs;
        // The body counts its texts from 0, so the caption's range is cut off first: with a
        // caption, range 1 belongs to the body's first text.
        state.selections = ranges.mid(first);
        body.paint(painter, colors, state);
    }
}

QList<const ChatTextElement *> StepText::texts() const
{
    // The pointers refer to this object's own members and are valid only while it lives and its
    // body is unchanged.
    QList<const ChatTextElement *> out;
    if (hasCaption)
        out << &caption;
    if (hasBody)
        out << body.texts();
    return out;
}

} // namespace halvery
