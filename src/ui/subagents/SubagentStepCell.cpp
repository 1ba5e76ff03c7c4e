#include "ui/subagents/SubagentStepCell.h"

#include "ui/chat/list/ChatCellStyle.h"
#include "ui/markdown/ChatMarkdownCache.h"

#include <QtGui/QPainter>

namespace halvery {

namespace {
constexpr double kCaptionSpacing = 2;
} // namespace

SubagentStepCell::SubagentStepCell(QString reuseKind)
    : ChatRowCell(std::move(reuseKind))
{
}

ChatListEntry SubagentStepCell::entryFor(const SubagentStep &step, bool sessionIsWorking)
{
    ChatRowModel model;
    model.id = step.id();
    model.items = { step.item };
    ChatRowContext context;
    context.isWorking = sessionIsWorking;
    return ChatListEntry::row(std::move(model), std::move(context), ChatRowCost::none());
}

bool SubagentStepCell::show(const SubagentStep &step, const QString &sessionID, const ChatCellEnvironment &environment)
{
    const bool sameStep = m_step == step;
    m_step = step;
    const bool kept = configure(entryFor(step, false), sessionID, environment);
    if (kept && !sameStep) {
        entryChanged();
        invalidateLayout();
        return false;
    }
    return kept;
}

void SubagentStepCell::entryChanged()
{
    const ChatCellEnvironment &env = environment();
    m_hasCaption = m_step.kind == SubagentStep::Kind::report || m_step.kind == SubagentStep::Kind::stats;
    m_hasBody = false;
    if (m_step.kind == SubagentStep::Kind::stats) {
        m_caption.setText(ChatCellStyle::plain(m_step.text, ChatCellStyle::font(env, TextStyle::caption),
            ChatCellStyle::color(env, SystemColor::tertiaryLabel)));
        return;
    }
    if (m_step.kind == SubagentStep::Kind::report) {
        m_caption.setText(ChatCellStyle::plain(m_step.label, ChatCellStyle::font(env, TextStyle::caption2),
            ChatCellStyle::color(env, SystemColor::secondaryLabel)));
    }
    ChatMarkdownTheme theme = ChatCellStyle::markdownTheme(env);
    if (m_step.isError)
        theme.colors.label = ChatCellStyle::color(env, PaletteColor::red);
    const ChatMarkdownRendering rendering = ChatMarkdownCache::shared().rendering(m_step.text, theme);
    const std::optional<QString> key = m_step.findKey();
    const QList<FindTextMatch> matches = key && !env.findHighlight.query.isEmpty()
        ? env.findHighlight.textMatches(rendering.plainText, key)
        : QList<FindTextMatch> {};
    m_body.setRendering(rendering, matches, theme.colors, theme.baseSize());
    m_hasBody = !m_body.isEmpty();
}

double SubagentStepCell::layOutContent(double width)
{
    double y = 0;
    if (m_hasCaption) {
        m_caption.origin = QPointF(0, 0);
        y = m_caption.layOut(width);
    }
    if (m_hasBody) {
        if (m_hasCaption)
            y += kCaptionSpacing;
        const double body = m_body.layOut(width);
        m_body.moveTo(QPointF(0, y));
        y += body;
    }
    return y;
}

void SubagentStepCell::paint(QPainter &painter, double nowMs, const Selection &selection) const
{
    const MarkdownColors colors = ChatCellStyle::markdownColors(environment());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Texts in texts() order: the caption, then the body's.
    int first = 0;
    if (m_hasCaption) {
        m_caption.paint(painter, colors,
            selection.element == 0 ? std::pair { selection.start, selection.length } : std::pair { 0, 0 });
        first = 1;
    }
    if (m_hasBody) {
        ChatMarkdownElement::PaintState state;
        state.nowMs = nowMs;
        if (selection.element >= first) {
            state.selectedText = selection.element - first;
            state.selectionStart = selection.start;
            state.selectionLength = selection.length;
        }
        m_body.paint(painter, colors, state);
    }
    painter.restore();
}

QList<const ChatTextElement *> SubagentStepCell::texts() const
{
    QList<const ChatTextElement *> out;
    if (m_hasCaption)
        out << &m_caption;
    if (m_hasBody)
        out << m_body.texts();
    return out;
}

ChatInnerOffsets SubagentStepCell::findAnchors() const
{
    if (const std::optional<QString> anchor = m_step.findAnchor())
        return { { *anchor, 0 } };
    return {};
}

QString SubagentStepCell::accessibleText() const
{
    switch (m_step.kind) {
    case SubagentStep::Kind::text:
        return QStringLiteral("Subagent: ") + m_step.text;
    case SubagentStep::Kind::report:
        return m_step.label + QStringLiteral(": ") + m_step.text;
    default:
        break;
    }
    return m_step.text;
}

} // namespace halvery
