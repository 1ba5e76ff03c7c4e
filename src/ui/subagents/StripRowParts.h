#pragma once

// The parts every line of the subagent strip is built from, as painters:
// the three figure columns (time, context, cost) as wide as "00m 00s", "000k"
// and "$00.00" on every line, values right-aligned and overflowing to the
// left; the stop slot and the "Background" slot, which keep their width when
// they show nothing; the open and focused highlight; and the colours a line
// shows its figures in.

#include "store/session/SessionStateTypes.h"
#include "store/subagents/ScriptStripRow.h"
#include "store/subagents/SubagentStripText.h"
#include "wire/chat/SubagentRun.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QPainter;

namespace halvery {

// The colours of strip lines, resolved for one appearance.
struct StripColors
{
    bool isDark = false;
    QColor primary;
    QColor secondary;
    QColor tertiary;
    QColor errorText;
    QColor accent;
    QColor disclosureFill;
    QColor disclosureBorder;

    [[nodiscard]] static StripColors make(bool isDark, const QColor &accent);
    // Figures and model name: primary while running or waiting, the error
    // colour for a failed run, secondary otherwise.
    [[nodiscard]] QColor detail(SubagentState state) const;
    [[nodiscard]] QColor detail(ScriptState state) const;
};

// The fonts of strip lines in the current look.
struct StripFonts
{
    QFont caption;
    QFont badge; // caption, medium
    QFont callout; // the header line

    [[nodiscard]] static StripFonts current();
};

namespace StripColumnsView {
inline constexpr double kSpacing = 8;
// The three columns' widths in `font`.
struct Widths
{
    double time = 0;
    double context = 0;
    double cost = 0;
    [[nodiscard]] double total() const { return time + context + cost + 2 * kSpacing; }
};
[[nodiscard]] Widths widths(const QFont &font);
// Paints the columns ending at `rect`'s right edge (rect is total() wide).
void paint(QPainter &painter, const QRectF &rect, const StripColumns &columns, const QColor &color, const QFont &font,
    const Widths &widths);
} // namespace StripColumnsView

namespace StripStopSlot {
inline constexpr double kWidth = 16;
// Nothing when not shown; dimmed while disabled (a read-only store).
void paint(
    QPainter &painter, const QRectF &rect, bool isShown, bool isEnabled, bool isHovered, const StripColors &colors);
} // namespace StripStopSlot

namespace StripBackgroundSlot {
// As wide as "Background" in `font`, whatever its state.
[[nodiscard]] double width(const QFont &font);
// The "Background" text button while idle, a spinner while working, nothing when hidden.
void paint(QPainter &painter, const QRectF &rect, BackgroundButtonState state, bool isHovered, const QFont &font,
    const StripColors &colors, double nowMs);
} // namespace StripBackgroundSlot

namespace StripRowHighlight {
inline constexpr double kRadius = 5;
inline constexpr double kRingWidth = 1.5;
// The disclosure fill while open; an accent ring inside the edge while focused.
void paint(QPainter &painter, const QRectF &rect, bool isOpen, bool isFocused, const StripColors &colors);
} // namespace StripRowHighlight

} // namespace halvery
