/*
 * Stacks a card's parts from top to bottom into rectangles, and draws the chrome, the chevron and
 * the footer caption. A caller measures its parts at the widths from headerWidth() and
 * contentWidth(), hands the heights to make(), and uses the resulting layout for painting and for
 * hit tests. The footer works alike: lines() gives the strings, height() measures them and paint()
 * draws them, so the last two need the same list. Both also add up the same spacings and must
 * change together.
 */
#include "ui/chat/rows/ChatCardLayout.h"

#include "ui/chat/rows/ToolCard.h"
#include "ui/stats/SessionStats.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "ui/kit/DisclosureChevron.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace halvery {

namespace {

using Style = ChatCardLayout::Style;

// Only a card's insets depend on `isSingleLine`; a fold line ignores it.
QMarginsF frameInsets(Style style, bool isSingleLine)
{
    if (style == Style::card)
        return ToolCard::insets(isSingleLine);
    return { 0, ChatCard::kFoldInset, 0, ChatCard::kFoldInset };
}

qreal chevronShift(Style style)
{
    return style == Style::foldLine ? ChatCard::foldChevronOffset : 0;
}

} // namespace

qreal ChatCardLayout::headerWidth(Style style, qreal width)
{
    // The widths are asked for without knowing whether the card is a single line, while make()
    // uses the input's own flag. Header and row agree only while ToolCard::insets() has the same
    // left and right insets for both.
    const QMarginsF insets = frameInsets(style, false);
    return std::max<qreal>(
        0, width - insets.left() - insets.right() - DisclosureChevron::kFrameWidth - ChatCard::kHeaderSpacing);
}

qreal ChatCardLayout::contentWidth(Style style, qreal width)
{
    const QMarginsF insets = frameInsets(style, false);
    const qreal indent = style == Style::card ? ChatCard::kIndent : 0;
    return std::max<qreal>(0, width - insets.left() - insets.right() - indent);
}

// `y` runs down the card and each part moves it on. A fold line with a 20-point header and 50
// points of content starts at 2, has its row from 2 to 34, content from 40 to 90 and a height of
// 92.
ChatCardLayout ChatCardLayout::make(const Input &input)
{
    ChatCardLayout layout;
    layout.input = input;
    const bool isCard = input.style == Style::card;
    const QMarginsF insets = frameInsets(input.style, input.isSingleLine);
    const qreal left = insets.left();
    const qreal inner = std::max<qreal>(0, input.width - insets.left() - insets.right());

    qreal y = insets.top();
    const qreal rowHeight = std::max(ChatCard::kHeaderMinHeight, input.headerHeight);
    layout.headerRow = QRectF(left, y, inner, rowHeight);
    layout.chevronFrame = QRectF(left + chevronShift(input.style), y, DisclosureChevron::kFrameWidth, rowHeight);
    // Measured from the inset, not from the shifted chevron, so a fold line's header does not move
    // with it. The chevron's room is kept even when none is shown.
    const qreal headerX = left + DisclosureChevron::kFrameWidth + ChatCard::kHeaderSpacing;
    // Centred in the row: a 20-point header in the 32-point row starts 6 points below its top.
    layout.header = QRectF(
        headerX, y + (rowHeight - input.headerHeight) / 2, headerWidth(input.style, input.width), input.headerHeight);
    y += rowHeight;

    const qreal indent = isCard ? ChatCard::kIndent : 0;
    const qreal partWidth = contentWidth(input.style, input.width);
    if (input.contentHeight > 0) {
        y += ChatCard::kSpacing;
        layout.content = QRectF(left + indent, y, partWidth, input.contentHeight);
        y += input.contentHeight;
    }
    // Unlike content, children and footer are tested for presence, not size: a height of 0 still
    // adds the spacing above it.
    if (isCard && input.childrenHeight) {
        y += ChatCard::kSpacing;
        layout.children = QRectF(left + indent, y, partWidth, *input.childrenHeight);
        y += *input.childrenHeight;
    }
    if (isCard && input.footerHeight) {
        y += ChatCard::kSpacing;
        // The footer spans the full inner width, without the indent of content and children.
        layout.footer = QRectF(left, y, inner, *input.footerHeight);
        y += *input.footerHeight;
    }
    y += insets.bottom();
    layout.height = y;
    // The chrome encloses everything, so it has to wait for the final height.
    if (isCard)
        layout.chrome = QRectF(0, 0, input.width, y);
    return layout;
}

void ChatCardLayout::paint(QPainter &painter, bool isDark) const
{
    if (input.style == Style::card)
        ToolCard::paint(painter, chrome, isDark);
    // The tertiary label colour, as the chevron of every foldable row.
    const QColor tint = AppPalette::system(SystemColor::tertiaryLabel, isDark);
    DisclosureChevron::paint(painter, chevronFrame, input.isExpanded, showsChevron(), tint);
}

bool ChatCardLayout::isTapTarget(const QPointF &point) const
{
    // QRectF::contains() counts the edges as inside. Content, children and footer below the row
    // never start the tap.
    return input.hasTap && headerRow.contains(point);
}

QString ChatCardFooterText::boxedParts(const TurnCost &cost, bool showsTokens)
{
    QStringList parts { SessionStats::costText(cost.totalUsd) };
    if (showsTokens) {
        const std::pair<const char *, std::optional<qint64>> counts[] { { "in", cost.inputTokens },
            { "cache read", cost.cacheReadTokens }, { "cache write", cost.cacheWriteTokens },
            { "out", cost.outputTokens } };
        for (const auto &[label, count] : counts) {
            // A count that is absent and one of 0 are both left out.
            if (count && *count > 0)
                parts.append(QLatin1String(label) + QStringLiteral(": ") + SessionStats::tokenText(*count));
        }
    }
    return parts.join(QStringLiteral(" \u00b7 "));
}

QString ChatCardFooterText::timeText(double seconds, double nowSeconds, bool includesSeconds)
{
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000));
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(nowSeconds * 1000));
    QString pattern = includesSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    // Calendar days are compared, not elapsed time: 23:59 seen two minutes later at 00:01 already
    // gets its date.
    if (date.date() != now.date())
        pattern.prepend(QStringLiteral("MMM d, "));
    // The C locale keeps the month names English whatever the system's language.
    return QLocale::c().toString(date, pattern);
}

QStringList ChatCardFooterText::lines(const ChatCardFooter &footer, bool showsTokens, double nowSeconds)
{
    QStringList lines;
    if (footer.cost)
        lines.append(boxedParts(*footer.cost, showsTokens));
    if (footer.turnTotal)
        lines.append(QStringLiteral("Turn total: ") + boxedParts(*footer.turnTotal, showsTokens));
    // Added unconditionally, so the list has at least one line.
    lines.append(timeText(footer.date, nowSeconds));
    return lines;
}

qreal ChatCardFooterText::height(const QStringList &lines)
{
    const QFontMetricsF metrics(appFont(TextStyle::caption));
    // The hairline, the spacing under it, then the lines.
    return 1 + ChatCard::kSpacing + lines.size() * metrics.height()
        + std::max<qsizetype>(0, lines.size() - 1) * ChatCard::kFooterLineSpacing;
}

void ChatCardFooterText::paint(QPainter &painter, const QRectF &footer, const QStringList &lines, bool isDark)
{
    // Saved because the font and pen set below would otherwise stay on the caller's painter.
    painter.save();
    painter.fillRect(
        QRectF(footer.left(), footer.top(), footer.width(), 1), AppPalette::color(PaletteColor::hairline, isDark));
    const QFont font = appFont(TextStyle::caption);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(AppPalette::system(SystemColor::tertiaryLabel, isDark));
    qreal y = footer.top() + 1 + ChatCard::kSpacing;
    for (const QString &line : lines) {
        const QRectF row(footer.left(), y, footer.width(), metrics.height());
        painter.drawText(
            row, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(line, Qt::ElideRight, footer.width()));
        y += metrics.height() + ChatCard::kFooterLineSpacing;
    }
    painter.restore();
}

} // namespace halvery
