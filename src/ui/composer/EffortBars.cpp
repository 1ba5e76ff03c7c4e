/*
 * Paints a small five-bar level glyph; setEffort stores the level and asks for a repaint, and
 * paintEvent turns the level into a bar count through filledBars.
 */
#include "ui/composer/EffortBars.h"

#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>

namespace halvery {

namespace {
constexpr double kBarWidth = 3;
constexpr double kGap = 1.5;
constexpr double kHeight = 12;
} // namespace

EffortBars::EffortBars(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void EffortBars::setEffort(EffortLevel effort)
{
    if (m_effort == effort)
        return;
    m_effort = effort;
    update();
}

int EffortBars::filledBars(EffortLevel effort)
{
    // Relies on the enum's order: low has the value 0 and gives 1, max has 4 and gives 5. unknown
    // is tested first so that its own number never turns into bars.
    return effort == EffortLevel::unknown ? 0 : int(effort) + 1;
}

QSize EffortBars::sizeHint() const
{
    return QSize(int(std::ceil(5 * kBarWidth + 4 * kGap)), int(kHeight));
}

void EffortBars::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const bool dark = AppLook::current().isDark();
    const QColor primary = AppPalette::system(SystemColor::label, dark);
    const QColor inactive = AppPalette::color(PaletteColor::inactiveBar, dark);
    const int filled = filledBars(m_effort);
    // Centres the glyph in a taller widget: at a height of 20 bottom is 16, so the 4-px bar starts
    // at y 12 and the 12-px bar at y 4.
    const double bottom = (height() + kHeight) / 2;
    for (int n = 1; n <= 5; ++n) {
        const double barHeight = 2.0 * (n - 1) + 4;
        const QRectF bar((n - 1) * (kBarWidth + kGap), bottom - barHeight, kBarWidth, barHeight);
        painter.setBrush(n <= filled ? primary : inactive);
        painter.drawRoundedRect(bar, 1, 1);
    }
}

} // namespace halvery
