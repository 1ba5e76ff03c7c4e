/*
 * Converts colours between hex text, fractions and QColor. Parsing checks the length and the
 * digits before it splits the number into bytes; formatting sends each fraction through one
 * clamping and rounding helper. The QColor overload of string() goes through the ColorParts one,
 * so both give the same text for the same colour.
 */
#include "ui/theme/AppColorHex.h"

#include <cmath>

namespace halvery {

namespace {

int channel(double value)
{
    // The negated test also catches NaN, which fails every comparison and would otherwise reach
    // lround. In range, 0.5 gives 127.5 and rounds to 128, written as 80.
    if (!(value > 0))
        return 0;
    return int(std::lround(std::min(value, 1.0) * 255.0));
}

} // namespace

std::optional<ColorParts> AppColorHex::components(const QString &text)
{
    QString hex = text.trimmed();
    if (hex.startsWith(u'#'))
        hex.remove(0, 1);
    if (hex.size() != 6)
        return std::nullopt;
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    // toUInt accepts a leading sign or "0x"; six plain hex digits only.
    if (!ok)
        return std::nullopt;
    for (QChar c : hex) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    }
    // For "3B6FE0" the shifts give 59, 111 and 224, each then divided by 255.
    return ColorParts { ((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0 };
}

QString AppColorHex::string(const ColorParts &parts)
{
    return QString::asprintf("#%02X%02X%02X", channel(parts.red), channel(parts.green), channel(parts.blue));
}

QString AppColorHex::string(const QColor &color)
{
    return string(partsOf(color));
}

QString AppColorHex::argbString(const QColor &color)
{
    const QColor c = color.toRgb();
    return QString::asprintf(
        "#%02X%02X%02X%02X", channel(c.alphaF()), channel(c.redF()), channel(c.greenF()), channel(c.blueF()));
}

QColor colorFromParts(const ColorParts &parts, double alpha)
{
    QColor color;
    color.setRgbF(float(parts.red), float(parts.green), float(parts.blue), float(alpha));
    return color;
}

ColorParts partsOf(const QColor &color)
{
    // QColor keeps extended (out of range) values only in ExtendedRgb.
    const QColor c = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    return { c.redF(), c.greenF(), c.blueF() };
}

} // namespace halvery
