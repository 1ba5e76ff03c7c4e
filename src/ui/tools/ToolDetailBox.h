#pragma once

// The rounded box around a tool call's input lines, result and Bash output: the content
// inset 10 points at the sides and 6 above and below, stretched to the full width, over
// the code fill, clipped to a rounded rectangle of radius 6.

#include <QtCore/QMarginsF>
#include <QtCore/QRectF>

class QPainter;

namespace halvery::ToolDetailBox {

inline constexpr qreal kSideInset = 10;
inline constexpr qreal kVerticalInset = 6;
inline constexpr qreal kRadius = 6;

[[nodiscard]] inline QMarginsF insets()
{
    return { kSideInset, kVerticalInset, kSideInset, kVerticalInset };
}

// The box around content placed at `content` (the box is the content grown by insets()).
[[nodiscard]] inline QRectF around(const QRectF &content)
{
    return content.marginsAdded(insets());
}

// Fills the box; with `clip` the painter is left clipped to it (the caller saves and
// restores the painter).
void paint(QPainter &painter, const QRectF &box, bool isDark, bool clip = false);

} // namespace halvery::ToolDetailBox
