/*
 * Lays out and paints the top of a Bash call's row: the prompt sign, the command cut to one line,
 * an optional suffix and, while the call runs or has moved, a RunningCallLine below. layOut
 * measures the fixed pieces first, gives the command the rest and copies the call's state into the
 * second line. paint and buttons work from those stored positions, so layOut has to run before
 * them and again after a field changes.
 */
#include "ui/tools/bash/BashToolHeader.h"

#include "ui/markdown/MarkdownColors.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace halvery {

namespace {
constexpr double kHeaderSpacing = 8;
constexpr double kLineSpacing = 2;
} // namespace

BashToolHeader::BashToolHeader()
    : m_text(nullptr, false)
{
}

BashToolHeader::~BashToolHeader() = default;

double BashToolHeader::layOut(double width, const BashViewStyle &style)
{
    m_style = style;
    m_width = width;
    m_font = font.value_or(style.font(TextStyle::callout));
    const BashTextColors colors = style.colors();
    QFont prompt = m_font;
    prompt.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(m_font);
    const double lineHeight = std::ceil(metrics.height());
    // Measured in the heavier weight that paint uses, so the command starts clear of the sign.
    const double promptWidth = std::ceil(QFontMetricsF(prompt).horizontalAdvance(u'$'));
    m_promptRect = QRectF(0, 0, promptWidth, lineHeight);

    // The suffix keeps its width; the command takes what is left.
    double right = width;
    m_suffixRect = QRectF();
    if (countSuffix) {
        const double w = std::ceil(metrics.horizontalAdvance(*countSuffix));
        m_suffixRect = QRectF(0, 0, w, lineHeight);
    }
    // At a width of 300 with a 9-point sign and a 20-point suffix, the command gets 300 - 9 - 8 -
    // 28 = 255. The floor of 1 keeps the width positive in a very narrow row.
    const double available
        = std::max(1.0, right - promptWidth - kHeaderSpacing - (countSuffix ? m_suffixRect.width() + kHeaderSpacing : 0));
    const BashHeaderLine line = BashToolText::headerLine(command, sessionFolder);
    const AttributedText full = BashCommandText::attributed(line, isError, m_font, colors);
    m_text.setRemembered(true);
    m_text.setText(makeShared(BashCommandText::elided(full, m_font, available)));
    // Matches are looked up in the text after cutting, so their positions fit what is drawn; this
    // has to follow setText.
    m_text.setMatches(style.findHighlight.textMatches(m_text.text()->text(), findKey));
    m_text.layOut(available);
    m_textAt = QPointF(promptWidth + kHeaderSpacing, (lineHeight - m_text.height()) / 2);
    m_text.origin = m_textAt;
    // The suffix follows the text's used width, known only once the text is laid out. In the
    // example above a command filling all 255 points puts the suffix at 17 + 255 + 8 = 280, ending
    // exactly at 300.
    if (countSuffix)
        m_suffixRect.moveLeft(m_textAt.x() + m_text.usedWidth() + kHeaderSpacing);
    double height = std::max(lineHeight, m_text.height());

    // When both flags are set the moved form wins, as the line checks isMoved first.
    m_hasLine = isRunning || isMoved;
    if (m_hasLine) {
        m_line.startedAt = startedAt;
        m_line.backgroundState = backgroundState;
        m_line.movedTaskIsListed = movedTaskIsListed;
        m_line.onShowMoved = onShowMoved;
        m_line.isMoved = isMoved;
        // A moved call offers neither stopping nor moving again.
        m_line.onStopTurn = isMoved ? std::function<void()>() : onStopTurn;
        m_line.onBackground = isMoved ? std::function<void()>() : onBackground;
        m_lineTop = height + kLineSpacing;
        height = m_lineTop + m_line.layOut(width, style);
    }
    m_height = height;
    return m_height;
}

void BashToolHeader::paint(QPainter &painter, QPointF origin, double nowMs) const
{
    const BashTextColors colors = m_style.colors();
    painter.save();
    QFont prompt = m_font;
    prompt.setWeight(QFont::DemiBold);
    painter.setFont(prompt);
    painter.setPen(isError ? colors.red : colors.label);
    painter.drawText(m_promptRect.translated(origin), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("$"));
    m_text.origin = m_textAt + origin;
    m_text.paint(painter, m_style.isDark ? MarkdownColors::dark() : MarkdownColors::light(), selectionOf(0));
    if (countSuffix) {
        painter.setFont(m_font);
        painter.setPen(colors.tertiary);
        painter.drawText(m_suffixRect.translated(origin), Qt::AlignLeft | Qt::AlignVCenter, *countSuffix);
    }
    // The header has no buttons of its own, so its indexes are the line's and need no shift.
    m_line.hoveredButton = hoveredButton;
    m_line.focusedButton = focusedButton;
    if (m_hasLine)
        m_line.paint(painter, origin + QPointF(0, m_lineTop), nowMs);
    painter.restore();
}

QList<BashElement::Button> BashToolHeader::buttons() const
{
    // The line keeps the buttons of its last layout, so without this check a finished call would
    // still offer them.
    if (!m_hasLine)
        return {};
    QList<Button> out = m_line.buttons();
    for (Button &b : out)
        b.rect.translate(0, m_lineTop);
    return out;
}

} // namespace halvery
