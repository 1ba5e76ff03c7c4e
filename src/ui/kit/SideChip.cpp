/*
 * Sizes, colours and paints a small chip button showing either a label or a symbol. The widget
 * keeps only its state; size, colour and drawing come from static functions that take all they
 * need as arguments, so a chip can also be drawn without a widget. Setters that change the content
 * ask for a new layout, while the pending state only repaints.
 */
#include "ui/kit/SideChip.h"

#include "ui/kit/ButtonHelp.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace halvery {

SideChip::SideChip(const QString &label, bool isAccent, QWidget *parent)
    : QAbstractButton(parent)
    , m_accent(isAccent)
{
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A change of look can alter the font as well as the colours, so the size hint is invalidated
    // along with the pixels.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void SideChip::setHelp(const QString &help)
{
    m_help = help;
    setToolTip(help);
    hoverHelp(this, help);
}

void SideChip::setPending(bool pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    update();
}

void SideChip::setSystemImage(const QString &name)
{
    m_symbol = name;
    // Going from label to symbol changes the width chipSize returns, so the layout has to ask
    // again.
    updateGeometry();
    update();
}

QFont SideChip::labelFont()
{
    return appFont(TextStyle::caption, FontWeight::medium);
}

// Content is rounded up before the padding is added, so the size is whole. With a line height of
// 14.3, a symbol chip is 15 + 16 = 31 wide and 15 + 8 = 23 high, and a label 40.2 wide gives 57 x
// 23.
QSizeF SideChip::chipSize(const QString &label, const QString &symbol, const QFont &font)
{
    const QFontMetricsF fm(font);
    const double content = symbol.isEmpty() ? fm.horizontalAdvance(label) : std::ceil(fm.height());
    return QSizeF(std::ceil(content) + 2 * kPaddingX, std::ceil(fm.height()) + 2 * kPaddingY);
}

QColor SideChip::ink(bool isAccent, bool isPending, bool isDark, const QColor &accent)
{
    if (isPending)
        return AppPalette::color(PaletteColor::amber, isDark);
    // Pending has already won over accent here. An invalid accent colour means none is set, and
    // the palette's blue stands in.
    if (isAccent)
        return accent.isValid() ? accent : AppPalette::color(PaletteColor::accentBlue, isDark);
    return AppPalette::system(SystemColor::secondaryLabel, isDark);
}

void SideChip::paintChip(QPainter &painter, const QRectF &rect, const QString &label, const QString &symbol,
    const QFont &font, const QColor &ink, bool isEnabled, bool isPressed)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplied into the painter's opacity, so a caller that is already fading its drawing keeps
    // that fade.
    painter.setOpacity(painter.opacity() * KitButton::labelOpacity(KitButton::Look::glyph, isEnabled, isPressed));
    QColor ground = ink;
    ground.setAlphaF(kFillOpacity);
    QPainterPath path;
    path.addRoundedRect(rect, kRadius, kRadius);
    painter.fillPath(path, ground);
    if (symbol.isEmpty()) {
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(rect, Qt::AlignCenter, label);
    } else {
        // Reverses the padding of chipSize: a 31 x 23 chip leaves a square of side 15. In a larger
        // rect the smaller axis decides and the symbol stays centred.
        const double side = std::min(rect.height() - 2 * kPaddingY, rect.width() - 2 * kPaddingX);
        Symbols::paint(painter, QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side), symbol, ink);
    }
    painter.restore();
}

QSize SideChip::sizeHint() const
{
    return chipSize(text(), m_symbol, labelFont()).toSize();
}

void SideChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool dark = AppLook::current().isDark();
    paintChip(p, QRectF(rect()), text(), m_symbol, labelFont(), ink(m_accent, m_pending, dark, AppLook::current().accent()),
        isEnabled(), isDown());
}

} // namespace halvery
