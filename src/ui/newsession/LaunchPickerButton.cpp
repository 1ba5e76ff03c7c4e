/*
 * Paints a flat pop-up button by hand from a two-part title. setTitle stores the title and asks
 * for a new layout and a repaint. The size hints measure with the same font and padding constants
 * that paintEvent draws with, so a change in one place has to be matched in the others.
 */
#include "ui/newsession/LaunchPickerButton.h"

#include "ui/kit/MenuButtonAccess.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QMenu>

namespace halvery {

LaunchPickerTitle folderDefaultText(const std::optional<QString> &value)
{
    // An empty string counts as no value. The space before "default" is part of the dimmed text,
    // as plain() joins the two parts with nothing between them.
    if (value && !value->isEmpty())
        return { MarkedText::name(*value), u" default" };
    return { u"Folder default", {} };
}

LaunchPickerButton::LaunchPickerButton(QWidget *parent)
    : QToolButton(parent)
{
    // An instant pop-up before anything names it: its interface is made then.
    MenuButtonAccess::install();
    setPopupMode(QToolButton::InstantPopup);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setFont(appFont(TextStyle::body));
    // The button holds its own copy of the font, so a new look has to set it again and have the
    // row remeasured.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        setFont(appFont(TextStyle::body));
        updateGeometry();
        update();
    });
}

void LaunchPickerButton::setTitle(const LaunchPickerTitle &title)
{
    if (title == m_title)
        return;
    m_title = title;
    setText(title.plain());
    setAccessibleDescription(title.plain());
    updateGeometry();
    update();
}

QSize LaunchPickerButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // A title 90 wide gives 16 + 90 + 6 + 10 = 122.
    const int text = fm.horizontalAdvance(m_title.plain());
    return { kPaddingX * 2 + text + kSpacing + kChevronSize, kPaddingY * 2 + fm.height() };
}

QSize LaunchPickerButton::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    return { kPaddingX * 2 + kSpacing + kChevronSize + fm.averageCharWidth() * 4, kPaddingY * 2 + fm.height() };
}

void LaunchPickerButton::paintEvent(QPaintEvent *)
{
    const bool dark = AppLook::current().isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath fill;
    fill.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    QColor quaternary = AppPalette::system(SystemColor::label, dark);
    quaternary.setAlphaF(isDown() ? 0.16f : 0.08f);
    p.fillPath(fill, quaternary);
    if (hasFocus()) {
        // The pen is 2 wide and centred on its path: inset by 1, the ring stays inside the widget.
        p.setPen(QPen(AppLook::current().accent(), 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    }

    const QColor primary = AppPalette::system(SystemColor::label, dark);
    const QColor secondary = AppPalette::system(SystemColor::secondaryLabel, dark);
    const QFontMetrics fm(font());
    const QRect content = rect().adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    // A button 200 wide leaves 184 of content and 168 for text. The floor of 0 covers a button
    // narrower than its chevrons.
    const int textWidth = std::max(0, content.width() - kSpacing - kChevronSize);
    p.setFont(font());
    // Set after the fill and the ring, so disabling fades just the text and the chevrons.
    p.setOpacity(isEnabled() ? 1.0 : 0.45);
    const int textAdvance = fm.horizontalAdvance(m_title.text.shown());
    const QRect textRect(content.left(), content.top(), textWidth, content.height());
    p.setPen(primary);
    // Once the first part fills the width, nothing is left for the dimmed part: it is dropped and
    // the first part is cut. Below, rest is therefore at least 1 wide.
    if (textAdvance >= textWidth || m_title.dimmed.isEmpty()) {
        p.drawText(
            textRect, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(m_title.text.shown(), Qt::ElideRight, textWidth));
    } else {
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_title.text.shown());
        p.setPen(secondary);
        const QRect rest = textRect.adjusted(textAdvance, 0, 0, 0);
        p.drawText(rest, Qt::AlignLeft | Qt::AlignVCenter,
            fm.elidedText(m_title.dimmed.shown(), Qt::ElideRight, rest.width()));
    }
    // QRect::right() is the last pixel inside, hence the + 1: at 200 wide, 191 - 10 + 1 = 182, and
    // the chevrons end at 192.
    const QRectF chevron(content.right() - kChevronSize + 1, content.center().y() - kChevronSize / 2.0 + 0.5,
        kChevronSize, kChevronSize);
    Symbols::paint(p, chevron, QStringLiteral("chevron.up.chevron.down"), secondary);
}

} // namespace halvery
