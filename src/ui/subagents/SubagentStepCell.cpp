/*
 * Turns a step into a caption, a Markdown body or both, and paints them. entryChanged() fills the
 * shared StepText from the step and the environment; layout, painting and accessibility read what
 * it left.
 */
#include "ui/subagents/SubagentStepCell.h"

#include "ui/chat/list/ChatCellStyle.h"

#include <QtGui/QPainter>

namespace halvery {

SubagentStepCell::SubagentStepCell(QString reuseKind)
    : SubagentStepRow(std::move(reuseKind))
{
}

void SubagentStepCell::entryChanged()
{
    const ChatCellEnvironment &env = environment();
    // The cell is reused for other steps, and not every branch below sets both texts, so the
    // previous step's would stay visible.
    m_text.clearCaption();
    m_text.clearBody();
    if (m_step.kind == SubagentStep::Kind::stats) {
        m_text.setCaption(ChatCellStyle::plain(m_step.text.shown(), ChatCellStyle::font(env, TextStyle::caption),
            ChatCellStyle::color(env, SystemColor::tertiaryLabel)));
        return;
    }
    if (m_step.kind == SubagentStep::Kind::report) {
        m_text.setCaption(ChatCellStyle::plain(m_step.label.shown(), ChatCellStyle::font(env, TextStyle::caption2),
            ChatCellStyle::color(env, SystemColor::secondaryLabel)));
    }
    ChatMarkdownTheme theme = ChatCellStyle::markdownTheme(env);
    // The theme is a local copy, so the red reaches this row's body only.
    if (m_step.isError)
        theme.colors.label = ChatCellStyle::color(env, PaletteColor::red);
    // The body gets the Markdown source, since setBody() renders it itself.
    m_text.setBody(m_step.text.source(), theme, m_step.findKey(), env);
}

void SubagentStepCell::paintRanges(QPainter &painter, double nowMs, const Ranges &ranges) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    m_text.paint(painter, ChatCellStyle::markdownColors(environment()), nowMs, ranges);
    painter.restore();
}

QString SubagentStepCell::accessibleText() const
{
    switch (m_step.kind) {
    case SubagentStep::Kind::text:
        return QStringLiteral("Subagent: ") + m_step.text.shown();
    case SubagentStep::Kind::report:
        // The label is spoken too, so a failed report is heard as "Error: ..." and does not depend
        // on its colour.
        return m_step.label.shown() + QStringLiteral(": ") + m_step.text.shown();
    default:
        break;
    }
    return m_step.text.shown();
}

} // namespace halvery
