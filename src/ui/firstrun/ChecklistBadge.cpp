/*
 * Paints a small capsule holding an icon and a label, both coloured by a kind that stays fixed for
 * the widget's life. The size is worked out from the label and the same padding constants the
 * painting uses, so the two must change together. Only the checking kind animates: a timer, run
 * between show and hide events, advances an angle that the next paint reads.
 */
#include "ui/firstrun/ChecklistBadge.h"

#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace halvery {

namespace {
constexpr int kPadH = 8;
constexpr int kPadV = 4;
constexpr int kSpacing = 4;
constexpr int kIcon = 12;
} // namespace

ChecklistBadge::ChecklistBadge(ChecklistBadgeKind kind, const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_label(label)
{
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // 30 degrees every 80 ms makes 12 steps a turn, so one turn takes about 0.96 s.
    m_spin.setInterval(80);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        // The size hint measures with the current app font, so a new look may need another size as
        // well as new colours.
        updateGeometry();
        update();
    });
}

QColor ChecklistBadge::tint(ChecklistBadgeKind kind, bool isDark)
{
    switch (kind) {
    case ChecklistBadgeKind::done:
        return AppPalette::color(PaletteColor::green, isDark);
    case ChecklistBadgeKind::missing:
        return AppPalette::color(PaletteColor::amber, isDark);
    case ChecklistBadgeKind::checking:
    case ChecklistBadgeKind::notUsed:
        break;
    }
    return AppPalette::system(SystemColor::secondaryLabel, isDark);
}

QString ChecklistBadge::symbol(ChecklistBadgeKind kind)
{
    switch (kind) {
    case ChecklistBadgeKind::done:
        return QStringLiteral("checkmark.circle.fill");
    case ChecklistBadgeKind::missing:
        return QStringLiteral("exclamationmark.circle.fill");
    case ChecklistBadgeKind::notUsed:
        return QStringLiteral("minus.circle");
    case ChecklistBadgeKind::checking:
        break;
    }
    return {};
}

QSize ChecklistBadge::sizeHint() const
{
    const QFontMetrics metrics(appFont(TextStyle::callout));
    const int text = metrics.horizontalAdvance(m_label);
    const int height = std::max(metrics.height(), kIcon);
    // A label 50 px wide with a 16 px line gives 8 + 12 + 4 + 50 + 8 = 82 by 4 + 16 + 4 = 24.
    return { kPadH + kIcon + kSpacing + text + kPadH, kPadV + height + kPadV };
}

void ChecklistBadge::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_kind == ChecklistBadgeKind::checking)
        m_spin.start();
}

void ChecklistBadge::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The angle is kept, so a badge shown again turns on from where it stopped.
    m_spin.stop();
}

void ChecklistBadge::paintEvent(QPaintEvent *)
{
    const bool dark = AppLook::current().isDark();
    const QColor color = tint(m_kind, dark);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = color;
    // Multiplies the tint's own alpha instead of replacing it, so a translucent tint gets a
    // fainter capsule still.
    fill.setAlphaF(float(fill.alphaF() * 0.12));
    QPainterPath capsule;
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, fill);

    const QRectF icon(kPadH, (height() - kIcon) / 2.0, kIcon, kIcon);
    if (m_kind == ChecklistBadgeKind::checking) {
        QPen pen(color, 1.6);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The negated start
        // therefore turns the arc clockwise, and the span of 270 leaves a quarter open. The 1 px
        // inset keeps the 1.6 px pen inside the icon's square.
        painter.drawArc(icon.adjusted(1, 1, -1, -1), -m_angle * 16, 270 * 16);
    } else {
        Symbols::paint(painter, icon, symbol(m_kind), color);
    }
    painter.setPen(color);
    painter.setFont(appFont(TextStyle::callout));
    painter.drawText(QRectF(icon.right() + kSpacing, 0, width() - icon.right() - kSpacing - kPadH, height()),
        Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

} // namespace halvery
