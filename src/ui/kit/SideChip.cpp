#include "ui/kit/SideChip.h"

#include "ui/kit/ButtonHelp.h"
#include "ui/kit/KitButton.h"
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

QFont SideChip::labelFont() const
{
    return appFont(TextStyle::caption, FontWeight::medium);
}

QSize SideChip::sizeHint() const
{
    const QFontMetricsF fm(labelFont());
    return QSize(int(std::ceil(fm.horizontalAdvance(text()))) + 2 * kPaddingX, int(std::ceil(fm.height())) + 2 * kPaddingY);
}

void SideChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppLook::current().isDark();
    QColor accent = AppLook::current().accent();
    if (!accent.isValid())
        accent = AppPalette::color(PaletteColor::accentBlue, dark);
    p.setOpacity(KitButton::labelOpacity(KitButton::Look::glyph, isEnabled(), isDown()));
    QColor ground = m_accent ? accent : AppPalette::system(SystemColor::secondaryLabel, dark);
    ground.setAlphaF(m_accent ? 0.16 : (underMouse() && isEnabled() ? 0.16 : 0.1));
    QPainterPath path;
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(path, ground);
    p.setFont(labelFont());
    p.setPen(m_accent ? accent : AppPalette::system(SystemColor::secondaryLabel, dark));
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace halvery
