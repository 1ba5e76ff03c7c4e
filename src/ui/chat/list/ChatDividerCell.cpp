/*
 * Lays out and paints the divider from the column band that layOutContent stores for the given
 * width, so layout has to run before paint and again whenever the width changes.
 */
#include "ui/chat/list/ChatDividerCell.h"

#include "ui/chat/list/ChatCellStyle.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace halvery {

ChatDividerCell::ChatDividerCell()
    : ChatRowCell(QStringLiteral("divider"))
{
}

double ChatDividerCell::layOutContent(double width)
{
    m_band = columnBand(width);
    return kHeight;
}

void ChatDividerCell::paint(QPainter &painter, double, const Selection &) const
{
    const ChatCellEnvironment &env = environment();
    const QFont font = ChatCellStyle::font(env, TextStyle::caption);
    const QFontMetricsF metrics(font);
    const QString label = QStringLiteral("New");
    painter.save();
    painter.setFont(font);
    painter.setPen(ChatCellStyle::color(env, SystemColor::tertiaryLabel));
    // With a height of 22 the centre is 11. A font of height 14 and ascent 11 then gets its
    // baseline at 11 - 7 + 11 = 15.
    const double centerY = kHeight / 2;
    painter.drawText(QPointF(m_band.left(), centerY - metrics.height() / 2 + metrics.ascent()), label);
    const double lineLeft = m_band.left() + metrics.horizontalAdvance(label) + 8;
    // Flooring puts the line's top edge on a whole coordinate, and the lower bound of 0 keeps its
    // width from going negative in a column narrower than the label.
    painter.fillRect(QRectF(lineLeft, std::floor(centerY), std::max(0.0, m_band.right() - lineLeft), 1),
        ChatCellStyle::color(env, SystemColor::separator));
    painter.restore();
}

} // namespace halvery
