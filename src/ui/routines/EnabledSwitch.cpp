/*
 * Paints a label followed by a sliding switch, and leaves the toggling, keyboard and checked state
 * to QAbstractButton. sizeHint() and paintEvent() measure the label the same way, so their spacing
 * must change together.
 */
#include "ui/routines/EnabledSwitch.h"

#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace halvery {

EnabledSwitch::EnabledSwitch(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize EnabledSwitch::sizeHint() const
{
    const QFontMetricsF fm(appFont(TextStyle::body));
    // A label 52.3 wide gives 53 + 6 + 26 + 4 = 89. The last 4 leave room on the right for the
    // focus ring, which reaches 3 beyond the track.
    return { int(std::ceil(fm.horizontalAdvance(text()))) + 6 + kTrackWidth + 4,
        std::max(kTrackHeight + 4, int(std::ceil(fm.height()))) };
}

void EnabledSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppLook &look = AppLook::current();
    const bool dark = look.isDark();
    const double opacity = isEnabled() ? 1.0 : 0.45;
    p.setOpacity(opacity);
    const QFont font = appFont(TextStyle::body);
    const double textW = std::ceil(QFontMetricsF(font).horizontalAdvance(text()));
    p.setFont(font);
    p.setPen(AppPalette::system(SystemColor::label, dark));
    p.drawText(QRectF(0, 0, textW + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());

    const QRectF track(textW + 6, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    const QColor off = dark ? QColor(255, 255, 255, 56) : QColor(0, 0, 0, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? look.accent() : off);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob is 15 - 3 = 12 across, with a gap of 1.5 around it. For a track starting at 60 it
    // sits at 61.5 when off and 72.5 when on.
    const double knob = track.height() - 3;
    const double x = isChecked() ? track.right() - 1.5 - knob : track.left() + 1.5;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
    if (hasFocus()) {
        // Back to full opacity, so the ring is not dimmed along with a disabled switch.
        p.setOpacity(1);
        p.setPen(QPen(look.accent(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-2, -2, 2, 2), (track.height() + 4) / 2, (track.height() + 4) / 2);
    }
}

} // namespace halvery
