/*
 * Turns a command into a shaded block of highlighted lines with a copy button at index 0. layOut()
 * has to run first, as it builds the text and the box the other methods read. An empty m_box marks
 * a blank command: paint() then draws nothing, and texts() and buttons() return empty lists.
 */
#include "ui/tools/bash/BashCommandBlock.h"

#include "ui/kit/Clipboard.h"
#include "ui/markdown/MarkdownColors.h"
#include "ui/tools/bash/BashDetailBox.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>
#include <optional>
#include <utility>

namespace halvery {

BashCommandBlock::BashCommandBlock() = default;
BashCommandBlock::~BashCommandBlock() = default;

bool BashCommandBlock::isEmpty() const
{
    return BashToolText::splitCommands(command).isEmpty();
}

double BashCommandBlock::layOut(double width, const BashViewStyle &style)
{
    m_style = style;
    m_width = width;
    const QStringList parts = BashToolText::splitCommands(command);
    // Clearing the box matters when a block is laid out again, since m_text still holds the
    // earlier command.
    if (parts.isEmpty()) {
        m_box = QRectF();
        m_height = 0;
        return 0;
    }
    const BashTextColors colors = style.colors();
    const QFont font = style.codeFont(TextStyle::caption);
    QColor prompt = colors.accent;
    prompt.setAlphaF(prompt.alphaF() * 0.7f);
    // Shaping "$ " again for every block of a run of dozens: kept per thread for its font.
    thread_local std::optional<std::pair<QFont, double>> promptIndent;
    // Only the last font is remembered, so a change of font measures again. The width is rounded
    // up and becomes the indent that lines wrapped text up behind the prompt.
    if (!promptIndent || promptIndent->first != font)
        promptIndent.emplace(font, std::ceil(QFontMetricsF(font).horizontalAdvance(QStringLiteral("$ "))));
    const double indent = promptIndent->second;
    m_text.setRemembered(true);
    m_text.setText(makeShared(BashCommandText::commandBlock(parts, font, prompt, indent, colors, 4)));
    // The floor of 1 keeps the text width positive in very narrow layouts: a width of 15 less two
    // insets of 10 would be -5.
    const double textWidth = std::max(1.0, width - 2 * BashDetailBox::kSideInset);
    m_text.layOut(textWidth);
    m_textAt = QPointF(BashDetailBox::kSideInset, BashDetailBox::kTopInset);
    m_text.origin = m_textAt;
    // Rounded up to a whole height: a text 33.2 high plus two insets of 6 is 45.2, so the box is
    // 46.
    m_box = QRectF(0, 0, width, std::ceil(m_text.height() + 2 * BashDetailBox::kTopInset));
    m_height = m_box.height();
    return m_height;
}

void BashCommandBlock::paint(QPainter &painter, QPointF origin, double nowMs) const
{
    Q_UNUSED(nowMs);
    if (m_box.isEmpty())
        return;
    BashDetailBox::paint(painter, m_box.translated(origin), m_style.isDark);
    // Painting moves the text, which is why m_text is mutable. place() computes the same origin,
    // so a host that places the block where it paints it gets matching text positions.
    m_text.origin = m_textAt + origin;
    m_text.paint(painter, m_style.isDark ? MarkdownColors::dark() : MarkdownColors::light(), selectionOf(0));
    // Only the drawing depends on hover, focus or a confirmed copy; buttons() lists the button
    // whenever there is a copy source and a box.
    if (onCopy && (isHovered || focusedButton == 0 || isCopied(0))) {
        paintButtonState(painter, origin, 0, BashDetailBox::copyFrame(m_box));
        BashDetailBox::paintCopy(painter, BashDetailBox::copyFrame(m_box).translated(origin), m_style.isDark,
            hoveredButton == 0, isCopied(0));
    }
}

QList<const ChatTextElement *> BashCommandBlock::texts() const
{
    if (m_box.isEmpty())
        return {};
    return { &m_text };
}

void BashCommandBlock::place(QPointF origin)
{
    m_text.origin = m_textAt + origin;
}

QList<BashElement::Button> BashCommandBlock::buttons() const
{
    if (!onCopy || m_box.isEmpty())
        return {};
    // The action holds its own copy of the callback, so it doesn't depend on this block still
    // existing. The text to copy is fetched at the press, not here.
    const auto copy = onCopy;
    return { Button { BashDetailBox::copyFrame(m_box), isCopied(0) ? kCopiedName : QStringLiteral("Copy command"),
        QStringLiteral("Copy"), [copy] { Clipboard::copyText(copy()); }, true } };
}

} // namespace halvery
