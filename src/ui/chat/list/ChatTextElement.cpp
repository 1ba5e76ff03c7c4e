#include "ui/chat/list/ChatTextElement.h"

#include "ui/markdown/MarkdownTextLayout.h"
#include "ui/markdown/TextLayoutStack.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <atomic>
#include <cmath>

namespace halvery {

namespace {
std::atomic<quint64> g_layouts { 0 };
}

ChatTextElement::ChatTextElement() = default;
ChatTextElement::ChatTextElement(AttributedTextPtr text, bool wraps)
    : m_text(std::move(text))
    , m_wraps(wraps)
{
}
ChatTextElement::~ChatTextElement() = default;
ChatTextElement::ChatTextElement(ChatTextElement &&) noexcept = default;
ChatTextElement &ChatTextElement::operator=(ChatTextElement &&) noexcept = default;

quint64 ChatTextElement::layoutCount()
{
    return g_layouts.load();
}

void ChatTextElement::setText(AttributedTextPtr text)
{
    if (text == m_text || (text && m_text && *text == *m_text))
        return;
    m_text = std::move(text);
    m_stack.reset();
    m_width = -1;
    m_height = 0;
}

double ChatTextElement::layOut(double width)
{
    width = std::max(1.0, std::floor(width));
    if (width == m_width && (m_stack || !m_text))
        return m_height;
    m_width = width;
    if (!m_text || m_text->isEmpty()) {
        m_height = 0;
        return 0;
    }
    ++g_layouts;
    const std::optional<double> layoutWidth = m_wraps ? std::optional<double>(width) : std::nullopt;
    if (m_stack)
        m_stack->setWidth(layoutWidth);
    else
        m_stack = std::make_unique<TextLayoutStack>(m_text, layoutWidth);
    m_height = std::ceil(m_stack->lastLineBottom());
    return m_height;
}

void ChatTextElement::paint(QPainter &painter, const MarkdownColors &colors, std::pair<int, int> selection) const
{
    if (!m_stack)
        return;
    QList<TextLayoutStack::Highlight> highlights;
    for (const FindTextMatch &m : m_matches) {
        if (m.isCurrent)
            highlights << TextLayoutStack::Highlight { m.location, m.length, colors.findCurrentMatch,
                colors.findCurrentMatchText };
        else
            highlights << TextLayoutStack::Highlight { m.location, m.length, colors.findMatch, std::nullopt };
    }
    if (selection.second > 0)
        highlights << TextLayoutStack::Highlight { selection.first, selection.second, colors.selection, std::nullopt };
    m_stack->draw(&painter, origin, highlights);
    const QList<QRectF> bars = MarkdownTextLayout::quoteBarRects(*m_stack);
    if (bars.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QRectF &bar : bars) {
        QPainterPath path;
        path.addRoundedRect(bar.translated(origin), bar.width() / 2, bar.width() / 2);
        painter.fillPath(path, colors.chipBorder);
    }
    painter.restore();
}

double ChatTextElement::usedWidth() const
{
    return m_stack ? std::ceil(m_stack->usageSize().width()) : 0;
}

bool ChatTextElement::contains(QPointF point) const
{
    return m_stack && QRectF(origin, QSizeF(m_width, m_height)).contains(point);
}

std::optional<QUrl> ChatTextElement::linkAt(QPointF point) const
{
    if (!m_stack)
        return std::nullopt;
    const QPointF local = point - origin;
    const std::optional<int> index = m_stack->characterIndex(local);
    if (!index)
        return std::nullopt;
    std::optional<QUrl> link = m_text->attributesAt(*index).link;
    if (!link || !m_stack->glyphContains(local, *index))
        return std::nullopt;
    return link;
}

int ChatTextElement::cursorPosition(QPointF point) const
{
    return m_stack ? m_stack->cursorPosition(point - origin) : 0;
}

std::optional<int> ChatTextElement::characterIndex(QPointF point) const
{
    return m_stack ? m_stack->characterIndex(point - origin) : std::nullopt;
}

double ChatTextElement::lineTop(int index) const
{
    if (!m_stack)
        return origin.y();
    const QList<QRectF> rects = m_stack->rangeRects(index, 1);
    return origin.y() + (rects.isEmpty() ? 0 : rects.first().top());
}

} // namespace halvery
