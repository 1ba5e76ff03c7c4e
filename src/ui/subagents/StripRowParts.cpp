/*
 * Resolves the colours and fonts a strip line uses and draws the line's trailing parts into
 * rectangles the caller supplies. Nothing here holds state. The caller measures with the width
 * functions, lays its line out from the results, and passes the same font and widths back when
 * painting, because the columns are placed from those numbers and not measured again. The column
 * and highlight painters save and restore the painter, so they leave no pen, font or brush behind
 * for the next part.
 */
#include "ui/subagents/StripRowParts.h"

#include "ui/kit/RunningLineLook.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace halvery {

StripColors StripColors::make(bool isDark, const QColor &accent)
{
    StripColors c;
    c.isDark = isDark;
    c.primary = AppPalette::system(SystemColor::label, isDark);
    c.secondary = AppPalette::system(SystemColor::secondaryLabel, isDark);
    c.tertiary = AppPalette::system(SystemColor::tertiaryLabel, isDark);
    c.errorText = AppPalette::color(PaletteColor::errorText, isDark);
    c.accent = accent;
    c.disclosureFill = AppPalette::color(PaletteColor::disclosureFill, isDark);
    c.disclosureBorder = AppPalette::color(PaletteColor::disclosureBorder, isDark);
    return c;
}

QColor StripColors::detail(SubagentState state) const
{
    switch (state) {
    case SubagentState::running:
    case SubagentState::waiting:
        return primary;
    case SubagentState::failed:
        return errorText;
    case SubagentState::done:
    case SubagentState::stopped:
        break;
    }
    return secondary;
}

QColor StripColors::detail(ScriptState state) const
{
    switch (state) {
    case ScriptState::running:
        return primary;
    case ScriptState::failed:
        return errorText;
    case ScriptState::done:
    // A script has no waiting state; stopped and ended read like done, so only a running or failed
    // script stands out.
    case ScriptState::stopped:
    case ScriptState::ended:
        break;
    }
    return secondary;
}

StripFonts StripFonts::current()
{
    return { appFont(TextStyle::caption), appFont(TextStyle::caption, FontWeight::medium),
        appFont(TextStyle::callout) };
}

namespace StripColumnsView {

Widths widths(const QFont &font)
{
    // The samples are measured, not the values, so the columns of different lines stay aligned as
    // figures change. Rounding up keeps the sample inside its column: a measured 41.2 becomes 42.
    const QFontMetricsF m(font);
    return { std::ceil(m.horizontalAdvance(QStringLiteral("00m 00s"))),
        std::ceil(m.horizontalAdvance(QStringLiteral("000k"))),
        std::ceil(m.horizontalAdvance(QStringLiteral("$00.00"))) };
}

void paint(QPainter &painter, const QRectF &rect, const StripColumns &columns, const QColor &color, const QFont &font,
    const Widths &widths)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // Holds the trailing edge of the column being painted. With rect ending at 300 and widths of
    // 40 for cost and 30 for context, cost ends at 300, context at 300 - 40 - 8 = 252 and time at
    // 252 - 30 - 8 = 214.
    double right = rect.right();
    // Right to left: cost, context, time; a wide value runs past its column's leading edge.
    const std::pair<const QString *, double> order[]
        = { { &columns.cost, widths.cost }, { &columns.context, widths.context }, { &columns.time, widths.time } };
    for (const auto &[text, width] : order) {
        if (!text->isEmpty()) {
            // The cell is four columns wide and ends at the column's edge, since drawText would
            // cut a long value off at a cell of the plain width. A 40-point column ending at 300
            // gets a cell from 140 to 300.
            const QRectF cell(right - 4 * width, rect.top(), 4 * width, rect.height());
            painter.drawText(cell, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, *text);
        }
        // Runs for an empty value too, so a missing figure leaves a gap and does not shift the
        // ones to its left.
        right -= width + kSpacing;
    }
    painter.restore();
}

} // namespace StripColumnsView

namespace StripStopSlot {

void paint(
    QPainter &painter, const QRectF &rect, bool isShown, bool isEnabled, bool isHovered, const StripColors &colors)
{
    if (!isShown)
        return;
    constexpr double side = 12;
    const QRectF icon(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    QColor ink = isHovered && isEnabled ? colors.primary : colors.secondary;
    // Scales the colour's own alpha instead of replacing it, so a translucent ink of 0.6 drops to
    // 0.27 and stays fainter than its enabled form.
    if (!isEnabled)
        ink.setAlphaF(ink.alphaF() * 0.45f);
    Symbols::paint(painter, icon, QStringLiteral("stop.circle"), ink);
}

} // namespace StripStopSlot

namespace StripBackgroundSlot {

double width(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).horizontalAdvance(QStringLiteral("Background")));
}

void paint(QPainter &painter, const QRectF &rect, BackgroundButtonState state, bool isHovered, const QFont &font,
    const StripColors &colors, double nowMs)
{
    if (state == BackgroundButtonState::hidden)
        return;
    RunningLineLook::State look;
    look.isWorking = state == BackgroundButtonState::working;
    look.isHovered = isHovered;
    look.isDark = colors.isDark;
    look.nowMs = nowMs;
    // The size is asked for with the working flag, as the button may differ in width between its
    // states while the slot does not.
    const QSizeF size = RunningLineLook::size(QStringLiteral("Background"), font, look.isWorking);
    // Trailing-aligned inside the slot.
    const QRectF button(
        rect.right() - size.width(), rect.center().y() - size.height() / 2, size.width(), size.height());
    RunningLineLook::paint(painter, button, QStringLiteral("Background"), font, colors.secondary, look);
}

} // namespace StripBackgroundSlot

namespace StripRowHighlight {

void paint(QPainter &painter, const QRectF &rect, bool isOpen, bool isFocused, const StripColors &colors)
{
    if (!isOpen && !isFocused)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill goes first so that the ring of a line both open and focused lies on top of it.
    if (isOpen) {
        QPainterPath path;
        path.addRoundedRect(rect, kRadius, kRadius);
        painter.fillPath(path, colors.disclosureFill);
    }
    if (isFocused) {
        // A pen is centred on its path, so the path moves in by half the ring's width to keep the
        // whole stroke inside rect. With a 1.5-point ring the inset is 0.75 and the radius 4.25,
        // which makes the ring's outer edge follow the fill's 5-point corner.
        const double inset = kRingWidth / 2;
        painter.setPen(QPen(colors.accent, kRingWidth));
        // Without this the brush the painter came with would fill the ring's inside and cover the
        // open fill.
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), kRadius - inset, kRadius - inset);
    }
    painter.restore();
}

} // namespace StripRowHighlight

} // namespace halvery
