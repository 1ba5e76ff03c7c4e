/*
 * Draws a text link on top of QAbstractButton, which supplies the click and key handling;
 * setExpanded swaps the title, and a click alone does not.
 */
#include "ui/chat/rows/FoldToggleButton.h"

#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace halvery {

FoldToggleButton::FoldToggleButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("chat.prompt-fold"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setText(title(false));
    setAccessibleName(text());
    // A new look can change the font as well as the colour, so the size is asked for again before
    // the repaint.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QString FoldToggleButton::title(bool isExpanded)
{
    return isExpanded ? QStringLiteral("Show less") : QStringLiteral("Show more");
}

void FoldToggleButton::setExpanded(bool expanded)
{
    if (m_isExpanded == expanded)
        return;
    m_isExpanded = expanded;
    setText(title(expanded));
    setAccessibleName(text());
    // The two titles can differ in width, so the layout has to ask sizeHint() again.
    updateGeometry();
    update();
}

QSize FoldToggleButton::sizeHint() const
{
    const QFontMetricsF metrics(appFont(TextStyle::caption));
    // Rounded up so that no fraction is cut off; the 2 covers the one-pixel inset on each side in
    // paintEvent. A text 61.3 wide gives 62 + 2 = 64.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 2, int(std::ceil(metrics.height())) + 2);
}

void FoldToggleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont font = appFont(TextStyle::caption);
    // The underline also marks keyboard focus, as no focus frame is drawn here.
    font.setUnderline(m_isHovered || hasFocus());
    painter.setFont(font);
    const QColor accent = AppLook::current().accent();
    painter.setPen(accent.isValid() ? accent : AppPalette::color(PaletteColor::accentBlue));
    painter.drawText(rect().adjusted(1, 1, -1, -1), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void FoldToggleButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_isHovered = true;
    update();
}

void FoldToggleButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_isHovered = false;
    update();
}

} // namespace halvery
