/*
 * Draws one line of text elided to the widget's current width. New text and look changes ask for
 * both a layout and a repaint, since the size hint and the drawn text come from the same font,
 * looked up on each use.
 */
#include "ui/board/pane/BoardElidedText.h"

#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>

#include <cmath>

namespace halvery {

BoardElidedText::BoardElidedText(
    Qt::TextElideMode mode, TextStyle style, std::optional<FontWeight> weight, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_style(style)
    , m_weight(weight)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void BoardElidedText::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    setToolTip(text);
    updateGeometry();
    update();
}

QFont BoardElidedText::textFont() const
{
    return appFont(m_style, m_weight);
}

QString BoardElidedText::shownText() const
{
    return QFontMetricsF(textFont()).elidedText(m_text, m_mode, width());
}

QSize BoardElidedText::sizeHint() const
{
    const QFontMetricsF fm(textFont());
    // Rounded up: a width of 80.2 cut to 80 would elide a text that was given the room it asked
    // for.
    return QSize(int(std::ceil(fm.horizontalAdvance(m_text))), int(std::ceil(fm.height())));
}

QSize BoardElidedText::minimumSizeHint() const
{
    // With a minimum width of 0 a layout can squeeze the text to nothing, while the height still
    // holds one line.
    return QSize(0, sizeHint().height());
}

void BoardElidedText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(textFont());
    p.setPen(AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark()));
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shownText());
}

} // namespace halvery
