#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

namespace halvery {

// A colour as red, green and blue fractions (sRGB, 0...1).
struct ColorParts
{
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const ColorParts &) const = default;
};

// The codec between six-digit hex text and colour components.
namespace AppColorHex {

// Optional leading "#", exactly six hex digits; white space around is ignored.
[[nodiscard]] std::optional<ColorParts> components(const QString &text);
// "#RRGGBB" in upper case; components are clamped to 0...1 and rounded.
[[nodiscard]] QString string(const QColor &color);
[[nodiscard]] QString string(const ColorParts &parts);
// "#AARRGGBB": the colour with its alpha, for tables and logs.
[[nodiscard]] QString argbString(const QColor &color);

} // namespace AppColorHex

[[nodiscard]] QColor colorFromParts(const ColorParts &parts, double alpha = 1.0);
[[nodiscard]] ColorParts partsOf(const QColor &color);

} // namespace halvery
