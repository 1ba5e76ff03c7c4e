/*
 * Lays out and paints a row that is one button, number 0, filling the whole row. entryChanged
 * copies the model out of the list entry, and the painting, the labels and the click all read that
 * copy. Only the load action makes the row respond: it enables the button, allows the hover fill
 * and lets activate run the environment's callback. Nothing here changes the action after a click;
 * the row looks different once a new entry brings another model.
 */
#include "ui/chat/list/ShowEarlierRow.h"

#include "ui/chat/list/ChatCellStyle.h"
#include "ui/kit/Symbols.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace halvery {

ShowEarlierRow::ShowEarlierRow()
    : ChatRowCell(QStringLiteral("earlier"))
{
}

QString ShowEarlierRow::title(const ShowEarlierModel &model)
{
    return model.action == ShowEarlierModel::Action::loading ? QStringLiteral("Loading earlier")
                                                             : QStringLiteral("Show earlier");
}

QString ShowEarlierRow::countText(const ShowEarlierModel &model)
{
    return QString::number(model.count) + QStringLiteral(" more");
}

QString ShowEarlierRow::help(const ShowEarlierModel &model)
{
    return model.action == ShowEarlierModel::Action::unavailable
        ? QStringLiteral("Earlier messages load once the server is reachable")
        : QStringLiteral("Show earlier messages");
}

QString ShowEarlierRow::accessibleLabel(const ShowEarlierModel &model)
{
    return title(model) + QStringLiteral(", ") + countText(model);
}

// An entry of another kind leaves the model as it was.
void ShowEarlierRow::entryChanged()
{
    if (const auto *earlier = std::get_if<ChatListEntry::Earlier>(&entry().value()))
        m_model = earlier->model;
}

double ShowEarlierRow::layOutContent(double width)
{
    const QFontMetricsF metrics(ChatCellStyle::font(environment(), TextStyle::callout));
    // A font 20 high gives 28 and so the minimum of 32; one 30 high gives 38.
    const double height = std::max(kMinHeight, std::ceil(metrics.height()) + 8);
    m_row = QRectF(0, 0, width, height);
    return height;
}

void ShowEarlierRow::paint(QPainter &painter, double nowMs, const Selection &) const
{
    const ChatCellEnvironment &env = environment();
    const bool enabled = m_model.action == ShowEarlierModel::Action::load;
    painter.save();
    if (enabled && (hoveredButton == 0 || focusedButton == 0))
        painter.fillRect(m_row, ChatCellStyle::color(env, PaletteColor::rowHover));
    const QFont font = ChatCellStyle::font(env, TextStyle::callout);
    const QFontMetricsF metrics(font);
    const QString titleText = title(m_model);
    const QString count = countText(m_model);
    constexpr double kIcon = 12;
    constexpr double kSpacing = 6;
    // Icon, title and count are centred as one group. With texts 80 and 40 wide the total is 12 +
    // 6 + 80 + 6 + 40 = 144, so in a row 400 wide the icon starts at 128 and the title at 146.
    const double total = kIcon + kSpacing + metrics.horizontalAdvance(titleText) + kSpacing
        + metrics.horizontalAdvance(count);
    double x = m_row.center().x() - total / 2;
    const double baseline = m_row.center().y() - metrics.height() / 2 + metrics.ascent();
    QColor secondary = ChatCellStyle::color(env, SystemColor::secondaryLabel);
    if (!enabled)
        secondary.setAlphaF(secondary.alphaF() * 0.6);
    const QRectF icon(x, m_row.center().y() - kIcon / 2, kIcon, kIcon);
    if (m_model.action == ShowEarlierModel::Action::loading) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(secondary, 1.5, Qt::SolidLine, Qt::RoundCap));
        // One clockwise turn a second, in Qt's sixteenths of a degree: 250 ms into a turn gives 90
        // degrees, or 1440. The remainder is taken before the cast so that a large clock value
        // still fits an int.
        const int start = int(std::fmod(nowMs / 1000.0 * 360.0, 360.0) * 16);
        painter.drawArc(icon.adjusted(1, 1, -1, -1), -start, 270 * 16);
    } else {
        Symbols::paint(painter, icon, QStringLiteral("arrow.up"), secondary);
    }
    x = icon.right() + kSpacing;
    painter.setFont(font);
    painter.setPen(secondary);
    painter.drawText(QPointF(x, baseline), titleText);
    x += metrics.horizontalAdvance(titleText) + kSpacing;
    painter.setPen(ChatCellStyle::color(env, SystemColor::tertiaryLabel));
    painter.drawText(QPointF(x, baseline), count);
    painter.restore();
}

QList<ChatRowCell::Button> ShowEarlierRow::buttons() const
{
    return { Button { m_row, accessibleLabel(m_model), help(m_model), m_model.action == ShowEarlierModel::Action::load } };
}

// Tests the action itself, so a call while a page loads asks for no second one.
void ShowEarlierRow::activate(int button)
{
    if (button == 0 && m_model.action == ShowEarlierModel::Action::load && environment().onShowEarlier)
        environment().onShowEarlier();
}

} // namespace halvery
