#pragma once

// The chrome every chat card wears: the card's content inset 10 points at the sides, 2 on
// top and 2 (a single-line card) or 8 below, over a rounded rectangle (radius 10) filled
// with the disclosure fill and stroked 1 point inside its edge with the disclosure border.
// The border is paint only: clicks on it reach the card.

#include <QtCore/QMarginsF>
#include <QtCore/QRectF>

class QPainter;

namespace halvery::ToolCard {

inline constexpr qreal kSideInset = 10;
inline constexpr qreal kTopInset = 2;
inline constexpr qreal kSingleLineBottomInset = 2;
inline constexpr qreal kBottomInset = 8;
inline constexpr qreal kRadius = 10;
inline constexpr qreal kBorderWidth = 1;

// The content's insets inside the chrome. Only `isSingleLine` matters: an open card and a
// closed card with a footer look alike.
[[nodiscard]] QMarginsF insets(bool isSingleLine);

// Paints the chrome filling `card` (the content rectangle grown by insets()).
void paint(QPainter &painter, const QRectF &card, bool isDark);

} // namespace halvery::ToolCard
