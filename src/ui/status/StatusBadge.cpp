/*
 * Maps a status light to a colour, an indicator and a title, and measures and paints the result.
 * size() and paint() both start from indicatorSize() and the same spacing, so a host can reserve
 * room with one and draw with the other. The badge keeps no clock: the pulse and bounce come from
 * the Motion passed to paint(), and requestID lets the host's motion tracking notice a new
 * request.
 */
#include "ui/status/StatusBadge.h"

#include "ui/kit/Symbols.h"
#include "ui/status/StatusDot.h"
#include "ui/status/WorkingIndicator.h"
#include "wire/session/SessionInfo.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>
#include <numbers>

namespace halvery {

StatusBadge::StatusBadge(StatusLight light, Style style, MarkedText text, std::optional<QString> requestID)
    : light(light)
    , style(style)
    , text(std::move(text))
    , requestID(std::move(requestID))
{
}

// Takes the long text from the light for this session. The request id stays empty unless the
// session has a pending permission.
StatusBadge::StatusBadge(const SessionInfo &session, StatusLight light, Style style)
    : light(light)
    , style(style)
    , text(light.text(session))
{
    if (session.permission)
        requestID = session.permission->requestId;
}

AppColor StatusBadge::color(StatusLight light)
{
    // There is no default case, so a compiler can warn when a new light is left out; the return
    // after the switch covers values outside the enum.
    switch (light) {
    case StatusLight::working:
        return AppPalette::named(PaletteColor::amber);
    case StatusLight::permission:
        return AppPalette::named(PaletteColor::permission);
    case StatusLight::waiting:
        return AppPalette::named(PaletteColor::waiting);
    case StatusLight::done:
        return AppPalette::named(PaletteColor::waitingDone);
    case StatusLight::continuing:
        return AppPalette::named(PaletteColor::continuing);
    case StatusLight::background:
        return AppPalette::named(PaletteColor::amber).opacity(0.5);
    case StatusLight::idle:
    case StatusLight::queued:
    case StatusLight::ended:
    case StatusLight::archived:
    case StatusLight::finished:
        return AppPalette::named(PaletteColor::idle);
    }
    return AppPalette::named(PaletteColor::idle);
}

// StatusBadgeMotion uses this to decide whether a paint has to ask for another frame.
bool StatusBadge::pulses() const
{
    return light == StatusLight::working || light == StatusLight::background;
}

QSizeF StatusBadge::indicatorSize() const
{
    switch (light) {
    case StatusLight::working:
    case StatusLight::background:
        return { kWorkingDiameter, kWorkingDiameter };
    case StatusLight::permission:
    case StatusLight::queued:
        return { kSymbolSide, kSymbolSide };
    case StatusLight::finished:
        return {};
    default:
        return { StatusDot::kDiameter, StatusDot::kDiameter };
    }
}

QSizeF StatusBadge::size(const QFont &caption) const
{
    QSizeF box = indicatorSize();
    if (style == Style::compact)
        return box;
    const QFontMetricsF metrics(caption);
    // Widths and heights are rounded up so the text is not cut by a fraction of a point. A
    // permission light with a title 30.2 wide gives 13 + 4 + 31 = 48.
    const double textWidth = std::ceil(metrics.horizontalAdvance(light.title()));
    const double gap = box.isEmpty() ? 0 : kSpacing;
    return { box.width() + gap + textWidth, std::max(box.height(), std::ceil(metrics.height())) };
}

// Negative values move the symbol up. Times outside 0 to kBounceMs give 0, so a finished bounce
// leaves the symbol at rest.
double StatusBadge::bounceOffset(qint64 elapsedMs)
{
    if (elapsedMs < 0 || elapsedMs >= kBounceMs)
        return 0;
    // One jump up and a smaller rebound, settling at rest.
    const double t = double(elapsedMs) / kBounceMs;
    // The absolute sine makes two humps and (1 - t) shrinks the second: 2.25 up at 125 ms, back to
    // 0 at 250 ms, 0.75 up at 375 ms.
    return -3.0 * std::abs(std::sin(2 * std::numbers::pi * t)) * (1 - t);
}

void StatusBadge::paint(
    QPainter &painter, const QRectF &rect, const QFont &caption, bool isDark, const Motion &motion) const
{
    const QSizeF box = indicatorSize();
    const QRectF indicator(rect.left(), rect.center().y() - box.height() / 2, box.width(), box.height());
    const QColor ink = color(light).resolve(isDark);
    switch (light) {
    case StatusLight::working:
        // StatusBadgeMotion times its frames with the same half period for each light; changing it
        // only here would put the repaints out of step with the drawn pulse.
        WorkingIndicator::paint(painter, indicator, AppPalette::color(PaletteColor::amber, isDark), kWorkingDiameter,
            true, kWorkingHalfPeriod, motion.elapsedMs, motion.animate);
        break;
    case StatusLight::background:
        painter.save();
        // The dot is drawn in full amber, so the halving that color() puts into its colour happens
        // here through the painter. Multiplying keeps an opacity the host has already set, and
        // restore() puts it back.
        painter.setOpacity(painter.opacity() * 0.5);
        WorkingIndicator::paint(painter, indicator, AppPalette::color(PaletteColor::amber, isDark), kWorkingDiameter,
            true, kBackgroundHalfPeriod, motion.elapsedMs, motion.animate);
        painter.restore();
        break;
    case StatusLight::permission: {
        // With animations off, or no bounce time given, the symbol stays centred.
        const double dy = motion.animate && motion.bounceElapsedMs ? bounceOffset(*motion.bounceElapsedMs) : 0;
        Symbols::paint(painter, indicator.translated(0, dy), QStringLiteral("exclamationmark.circle.fill"), ink);
        break;
    }
    case StatusLight::queued:
        Symbols::paint(painter, indicator, QStringLiteral("hourglass"), ink);
        break;
    case StatusLight::waiting:
    case StatusLight::done:
    case StatusLight::continuing:
    case StatusLight::idle:
        StatusDot { ink, text.shown(), false }.paint(painter, indicator, caption, ink);
        break;
    case StatusLight::ended:
    case StatusLight::archived:
        StatusDot { AppPalette::color(PaletteColor::idle, isDark), text.shown(), true }.paint(
            painter, indicator, caption, ink);
        break;
    case StatusLight::finished:
        break;
    }
    if (style == Style::compact)
        return;
    // Permission and waiting get the stronger label colour; the other lights keep the secondary
    // one.
    const bool primary = light == StatusLight::permission || light == StatusLight::waiting;
    const QColor textInk = AppPalette::system(primary ? SystemColor::label : SystemColor::secondaryLabel, isDark);
    const double left = rect.left() + box.width() + (box.isEmpty() ? 0 : kSpacing);
    painter.save();
    painter.setFont(caption);
    painter.setPen(textInk);
    // If the rect is narrower than the indicator and gap, the width becomes 0 instead of negative.
    painter.drawText(QRectF(left, rect.top(), std::max(0.0, rect.right() - left), rect.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, light.title());
    painter.restore();
}

} // namespace halvery
