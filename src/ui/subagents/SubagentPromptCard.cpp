#include "ui/subagents/SubagentPromptCard.h"

#include "ui/chat/list/ChatCellStyle.h"
#include "ui/chat/rows/ChatRowParts.h"
#include "ui/chat/rows/FoldToggleButton.h"
#include "ui/kit/FocusRing.h"
#include "ui/markdown/ChatMarkdownCache.h"
#include "ui/subagents/SubagentStepCell.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace halvery {

SubagentPromptCard::SubagentPromptCard(QString reuseKind)
    : ChatRowCell(std::move(reuseKind))
{
}

bool SubagentPromptCard::show(const SubagentStep &step, const QString &sessionID, const ChatCellEnvironment &environment)
{
    const bool sameStep = m_step == step;
    m_step = step;
    const bool kept = configure(SubagentStepCell::entryFor(step, false), sessionID, environment);
    if (kept && !sameStep) {
        entryChanged();
        invalidateLayout();
        return false;
    }
    return kept;
}

double SubagentPromptCard::foldedHeight() const
{
    return std::round(kFoldedHeight * environment().bodySize() / AppTypography::defaultBodySize);
}

void SubagentPromptCard::setExpanded(bool expanded)
{
    if (m_isExpanded == expanded)
        return;
    m_isExpanded = expanded;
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
    m_caption.setText(ChatCellStyle::plain(m_step.label, ChatCellStyle::font(env, TextStyle::caption2),
        ChatCellStyle::color(env, SystemColor::secondaryLabel)));
    const ChatMarkdownTheme theme = ChatCellStyle::markdownTheme(env);
    const ChatMarkdownRendering rendering = ChatMarkdownCache::shared().rendering(m_step.text, theme);
    const QList<FindTextMatch> matches = m_findKey && !env.findHighlight.query.isEmpty()
        ? env.findHighlight.textMatches(rendering.plainText, m_findKey)
        : QList<FindTextMatch> {};
    m_body.setRendering(rendering, matches, theme.colors, theme.baseSize());
    m_hasBody = !m_body.isEmpty();
}

double SubagentPromptCard::layOutContent(double width)
{
    const double inner = std::max(1.0, width - 2 * kPaddingH);
    const double caption = m_caption.layOut(inner);
    m_caption.origin = QPointF(kPaddingH, kPaddingV);
    const double body = m_hasBody ? m_body.layOut(inner) : 0;
    m_body.moveTo(QPointF(kPaddingH, kPaddingV + caption + kCaptionSpacing));
    m_fullHeight = std::ceil(caption + kCaptionSpacing + body);
    const double shown = isFolded() ? foldedHeight() : m_fullHeight;
    m_bubble = QRectF(0, 0, width, shown + 2 * kPaddingV);
    m_toggle = QRectF();
    if (!isFoldable())
        return m_bubble.height();
    const QFontMetricsF metrics(ChatCellStyle::font(environment(), TextStyle::caption));
    m_toggle = QRectF(0, m_bubble.bottom() + kToggleSpacing,
        std::ceil(metrics.horizontalAdvance(toggleTitle())) + 2, std::ceil(metrics.height()) + 2);
    return m_toggle.bottom();
}

void SubagentPromptCard::paint(QPainter &painter, double nowMs, const Selection &selection) const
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
    painter.setClipRect(m_bubble.adjusted(0, kPaddingV, 0, -kPaddingV), Qt::IntersectClip);
    m_caption.paint(painter, colors,
        selection.element == 0 ? std::pair { selection.start, selection.length } : std::pair { 0, 0 });
    if (m_hasBody) {
        ChatMarkdownElement::PaintState state;
        state.nowMs = nowMs;
        if (selection.element >= 1) {
            state.selectedText = selection.element - 1;
            state.selectionStart = selection.start;
            state.selectionLength = selection.length;
        }
        m_body.paint(painter, colors, state);
    }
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

QList<const ChatTextElement *> SubagentPromptCard::texts() const
{
    QList<const ChatTextElement *> out { &m_caption };
    if (m_hasBody)
        out << m_body.texts();
    return out;
}

ChatInnerOffsets SubagentPromptCard::findAnchors() const
{
    if (const std::optional<QString> anchor = m_step.findAnchor())
        return { { *anchor, 0 } };
    return {};
}

QString SubagentPromptCard::accessibleText() const
{
    return m_step.label + QStringLiteral(": ") + m_step.text;
}

} // namespace halvery
