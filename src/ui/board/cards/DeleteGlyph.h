#pragma once

// The marker glyph of a deletable board element ("#", "•", an item's number)
// as its delete control: under the pointer it gives way to a red cross badge,
// and a click deletes the element's target through the store. Drawn into an
// element's painted layout; the element forwards its hover to the layout.

#include "wire/board/BoardTarget.h"

#include <QtCore/QRectF>
#include <QtGui/QFont>
#include <QtGui/QPainterPath>

namespace halvery {

struct BoardBlockPaint;

// An X in the square of the shorter side, centred in the rectangle.
namespace DeleteCross {
[[nodiscard]] QPainterPath path(const QRectF &rect);
}

// The least area that takes clicks around a small control: at least `side`
// wide and tall, grown evenly sideways and upwards, and downwards at most
// `maximumBottomGrowth` (infinity: as far as needed; negative: not at all).
namespace MinimumHitArea {
[[nodiscard]] QRectF rect(const QRectF &control, double side, double maximumBottomGrowth);
}

namespace DeleteGlyph {

inline constexpr double kMinimumWidth = 1.5; // × S
inline constexpr double kHitGrowth = 0.35; // × S
inline constexpr double kCrossSide = 0.7; // × S
inline constexpr double kCrossStroke = 0.11; // × S
inline constexpr double kBadgeInset = 0.25; // × S, also the badge's corner radius
inline constexpr double kRaise = 0.06; // × S, for a scaled glyph
inline constexpr double kBulletScale = 0.55;

// Draws `glyph` at `origin` (its top-left) and makes it the delete control of
// `target`; returns the frame's width (at least 1.5 × S). A bullet passes
// `glyphScale` 0.55. With no target the glyph is only drawn.
double add(BoardBlockPaint &paint, QPointF origin, const QString &glyph, const std::optional<BoardTarget> &target,
    bool isChanged = false, double glyphScale = 1);

// A marker in a font of its own (a pick option's, title 3 semibold): the same
// control, its glyph centred in a frame at least 1.5 × S wide at the leading
// edge of `line` and as high as it; returns the frame's width.
double addMarker(BoardBlockPaint &paint, const QRectF &line, const QString &glyph, const BoardTarget &target,
    bool isChanged, const QFont &font);
[[nodiscard]] QRectF markerFrame(const BoardBlockPaint &paint, const QRectF &line, const QString &glyph, const QFont &font);

// The area that takes a glyph's clicks: its frame grown 0.35 × S on every side.
[[nodiscard]] QRectF hitRect(const BoardBlockPaint &paint, const QRectF &frame);

// The frame of a glyph at `origin` (as `add` draws it) and the badge centred on it.
[[nodiscard]] QRectF frame(const BoardBlockPaint &paint, QPointF origin, const QString &glyph, double glyphScale = 1);
[[nodiscard]] QRectF badge(const QRectF &frame, double bodySize);

// The accessible name of every delete glyph's click target.
[[nodiscard]] QString targetName();

} // namespace DeleteGlyph

} // namespace halvery
