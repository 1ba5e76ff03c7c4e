#pragma once

// The small status dot: filled, or a ring, 8 points across; or, in the list
// glyph style, a symbol set on the text baseline. Badges use it for quiet
// lights and section headers on their own.

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>

class QPainter;

namespace halvery {

struct StatusDot
{
    enum class Style { dot, listGlyph };

    QColor color;
    QString text; // hover help and accessibility label
    bool isHollow = false;
    Style style = Style::dot;
    std::optional<QString> symbol {}; // list glyph style: shown instead of the circle

    static constexpr double kDiameter = 8;
    static constexpr double kRingWidth = 1.2;

    // Its size; the list glyph is as tall as the caption 2 font's line.
    [[nodiscard]] QSizeF size(const QFont &captionTwo) const;
    // Paints it centred in `rect`. Hollow glyphs use `tertiary` in place of the colour.
    void paint(QPainter &painter, const QRectF &rect, const QFont &captionTwo, const QColor &tertiary) const;
    // The symbol the list glyph style shows.
    [[nodiscard]] QString glyphSymbol() const;
};

} // namespace halvery
