/*
 * Draws the mark for a run's state: being queued wins over the state, running and waiting share
 * the pulsing indicator, and the ended states become symbols.
 */
#include "ui/subagents/SubagentStateGlyph.h"

#include "ui/kit/Symbols.h"
#include "ui/status/WorkingIndicator.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>

namespace halvery::SubagentStateGlyph {

namespace {

// The symbols' side at the small image scale.
constexpr double kSymbolSide = 9;

} // namespace

bool pulses(SubagentState state, bool isQueued)
{
    // Must name the same states that paint() hands to WorkingIndicator.
    return !isQueued && (state == SubagentState::running || state == SubagentState::waiting);
}

void paint(QPainter &painter, const QRectF &rect, SubagentState state, bool isQueued, bool isDark, qint64 pulseMs,
    bool animate)
{
    const QPointF c = rect.center();
    // A 14 by 14 rect at the origin has its centre at 7, so the symbol square runs from 2.5 to
    // 11.5.
    const QRectF symbol(c.x() - kSymbolSide / 2, c.y() - kSymbolSide / 2, kSymbolSide, kSymbolSide);
    if (isQueued) {
        // A dotted ring in the secondary colour.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(AppPalette::system(SystemColor::secondaryLabel, isDark), 1.2);
        // Dash lengths count in pen widths: 1.2 * 1.2 gives dashes of 1.44 and 1.6 * 1.2 gaps of
        // 1.92, which the round caps narrow to 0.72.
        pen.setDashPattern({ 1.2, 1.6 });
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen width, so that the stroke's outer edge stays inside the symbol
        // square.
        painter.drawEllipse(symbol.adjusted(0.6, 0.6, -0.6, -0.6));
        painter.restore();
        return;
    }
    switch (state) {
    case SubagentState::running:
    case SubagentState::waiting:
        WorkingIndicator::paint(painter, rect, AppPalette::color(PaletteColor::amber, isDark), kIndicatorDiameter, true,
            kPulseHalfPeriod, pulseMs, animate);
        return;
    case SubagentState::done:
        Symbols::paint(painter, symbol, QStringLiteral("checkmark"), AppPalette::color(PaletteColor::green, isDark));
        return;
    case SubagentState::failed:
        Symbols::paint(painter, symbol, QStringLiteral("xmark"), AppPalette::color(PaletteColor::red, isDark));
        return;
    case SubagentState::stopped:
        Symbols::paint(
            painter, symbol, QStringLiteral("stop.fill"), AppPalette::system(SystemColor::secondaryLabel, isDark));
        return;
    }
}

} // namespace halvery::SubagentStateGlyph
