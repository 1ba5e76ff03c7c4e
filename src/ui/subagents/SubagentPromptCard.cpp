/*
 * Lays out and paints a prompt as a bubble that can fold. entryChanged() fills the text,
 * layOutContent() measures it and stores the bubble and toggle rectangles, and painting and
 * buttons() read those, so a change of fold shows only after a new layout. The toggle is the
 * card's only button, number 0.
 */
#include "ui/subagents/SubagentPromptCard.h"

#include "ui/chat/list/ChatCellStyle.h"
#include "ui/chat/rows/ChatRowParts.h"
#include "ui/chat/rows/FoldToggleButton.h"
#include "ui/kit/FocusRing.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace halvery {

SubagentPromptCard::SubagentPromptCard(QString reuseKind)
    : SubagentStepRow(std::move(reuseKind))
{
}

double SubagentPromptCard::foldedHeight() const
{
    // Grows in step with the text, to whole points: body text at 1.25 times the default size folds
    // at 150.
    return std::round(kFoldedHeight * environment().bodySize() / AppTypography::defaultBodySize);
}

void SubagentPromptCard::setExpanded(bool expanded)
{
    if (m_isExpanded == expanded)
        return;
    m_isExpanded = expanded;
    // The card's height and both rectangles depend on the fold and would otherwise stay those of
    // the old one.
    invalidateLayout();
}

QString SubagentPromptCard::toggleTitle() const
{
    return isFoldable() ? FoldToggleButton::title(m_isExpanded) : QString();
}

void SubagentPromptCard::entryChanged()
{
    const ChatCellEnvironment &env = environment();
    m_findKey = m_step.findKey();
    m_text.setCaption(ChatCellStyle::plain(m_step.label.shown(), ChatCellStyle::font(env, TextStyle::caption2),
        ChatCellStyle::color(env, SystemColor::secondaryLabel)));
    m_text.setBody(m_step.text.source(), ChatCellStyle::markdownTheme(env), m_findKey, env);
}

double SubagentPromptCard::layOutContent(double width)
{
    // Keeps the text width positive when the card is narrower than its 24 points of side padding.
    const double inner = std::max(1.0, width - 2 * kPaddingH);
    // The text is laid out in full even when folded, and its height must be stored first because
    // isFolded() and isFoldable() below read it.
    m_fullHeight = std::ceil(m_text.layOut(inner, QPointF(kPaddingH, kPaddingV)));
    const double shown = isFolded() ? foldedHeight() : m_fullHeight;
    // At the default text size a 300-point text folds to 120, so the bubble is 136 tall and the
    // toggle starts at 140.
    m_bubble = QRectF(0, 0, width, shown + 2 * kPaddingV);
    // A null rectangle means there is no toggle; painting and buttons() both go by it.
    m_toggle = QRectF();
    if (!isFoldable())
        return m_bubble.height();
    const QFontMetricsF metrics(ChatCellStyle::font(environment(), TextStyle::caption));
    // The extra 2 points leave a 1-point margin on each side, which painting takes off again.
    m_toggle = QRectF(0, m_bubble.bottom() + kToggleSpacing, std::ceil(metrics.horizontalAdvance(toggleTitle())) + 2,
        std::ceil(metrics.height()) + 2);
    return m_toggle.bottom();
}

void SubagentPromptCard::paintRanges(QPainter &painter, double nowMs, const Ranges &ranges) const
{
    const ChatCellEnvironment &env = environment();
    const MarkdownColors colors = ChatCellStyle::markdownColors(env);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = ChatRowParts::accent(env);
    fill.setAlphaF(0.2f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(m_bubble, kCornerRadius, kCornerRadius);
    painter.save();
    // Cuts a folded text at the fold while keeping the vertical padding free. It narrows the clip
    // already set, and the inner restore lifts it before the toggle is drawn below the bubble.
    painter.setClipRect(m_bubble.adjusted(0, kPaddingV, 0, -kPaddingV), Qt::IntersectClip);
    m_text.paint(painter, colors, nowMs, ranges);
    painter.restore();
    if (!m_toggle.isNull()) {
        QFont font = ChatCellStyle::font(env, TextStyle::caption);
        font.setUnderline(hoveredButton == 0 || focusedButton == 0);
        painter.setFont(font);
        painter.setPen(ChatRowParts::accent(env));
        painter.drawText(m_toggle.adjusted(1, 1, -1, -1), Qt::AlignLeft | Qt::AlignVCenter, toggleTitle());
        if (focusedButton == 0)
            paintKeyboardFocusRing(painter, m_toggle.adjusted(-3, -1, 3, 1), ChatRowParts::accent(env), 4);
    }
    painter.restore();
}

QList<ChatRowCell::Button> SubagentPromptCard::buttons() const
{
    if (m_toggle.isNull())
        return {};
    return { Button { m_toggle, toggleTitle(), QString(), true } };
}

void SubagentPromptCard::activate(int button)
{
    if (button == 0 && isFoldable())
        setExpanded(!m_isExpanded);
}

QString SubagentPromptCard::accessibleText() const
{
    return m_step.label.shown() + QStringLiteral(": ") + m_step.text.shown();
}

} // namespace halvery
