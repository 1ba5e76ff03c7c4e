#pragma once

// Lays out and paints one line of the subagent strip's list (a subagent run
// with its row content, a script, the earlier line, a workflow heading, a
// phase header, a workflow agent). A line's layout depends only on the line
// and the width, so the list keeps it until either changes; the figures
// (times tick) and the working glyphs are read at paint time. Hit tests name
// the part of a line under a point: its fold chevron, its body, its
// "Background" slot or its stop slot.

#include "ui/subagents/StripLines.h"
#include "ui/subagents/StripRowParts.h"

#include <QtCore/QRectF>
#include <QtCore/QString>

class QPainter;

namespace halvery {

struct StripLineLayout
{
    double width = -1;
    QRectF chevron; // empty for lines without one
    QRectF glyph;
    QRectF body; // the click target that opens or folds
    QRectF columns;
    StripColumnsView::Widths columnWidths; // measured with the layout, not at every paint
    QRectF background; // empty for lines without the slot
    QRectF stop;
    QRectF badge;
    QString badgeText;
    QRectF title;
    QString titleText;
    QRectF note;
    QString noteText;
    QRectF model;
    QString modelText;
    QRectF summary;
    QString summaryText;
};

enum class StripHit { none, chevron, body, background, stop };

struct StripPaintState
{
    double nowMs = 0;
    qint64 pulseMs = 0; // the working pulse's time
    QRectF dirty; // the part to paint, in the line's coordinates (null: all of it)
    bool animate = true; // motion allowed
    bool isOpen = false; // the line's run is open in the panel
    bool isFocused = false; // the line holds the strip's keyboard focus
    bool isReadOnly = false; // stops are shown disabled
    BackgroundButtonState background = BackgroundButtonState::hidden;
    StripHit hovered = StripHit::none;
};

namespace StripLinePainter {

inline constexpr double kPadding = 6; // at both sides of every line
inline constexpr double kSpacing = 6; // between the items of a line
inline constexpr double kSpacerMinimum = 4;

[[nodiscard]] StripLineLayout layOut(const StripLine &line, double width, const StripFonts &fonts);
void paint(QPainter &painter, const StripLine &line, const StripLineLayout &layout, const StripPaintState &state,
    const StripFonts &fonts, const StripColors &colors);
[[nodiscard]] StripHit hitTest(const StripLine &line, const StripLineLayout &layout, QPointF point);

// Whether the line shows a stop button, and the stop it asks to confirm.
[[nodiscard]] bool showsStop(const StripLine &line);
// Whether a click on the body does something.
[[nodiscard]] bool isBodyEnabled(const StripLine &line);
// Whether the line pulses (a working glyph).
[[nodiscard]] bool pulses(const StripLine &line);

// The line's accessible name and its hover help over a part (empty: none).
[[nodiscard]] QString accessibleName(const StripLine &line, double nowMs);
[[nodiscard]] QString help(const StripLine &line, StripHit part);

} // namespace StripLinePainter

} // namespace halvery
