/*
 * Turns a used share of the budget into a colour by blending palette colours in OKLab. color picks
 * the pair of neighbouring colours and rescales the share to 0..1 between them; mixOKLab converts
 * both to linear light and on to OKLab, blends there and converts back.
 */
#include "ui/usage/ContextBudgetColor.h"

#include "ui/theme/AppPalette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace halvery::ContextBudget {

namespace {

using Triple = std::array<double, 3>;

// The sRGB decoding curve, straight near black and a power above it: 0.5 becomes about 0.214. The
// OKLab matrices expect such linear values.
double toLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double toGamma(double c)
{
    // A blend in OKLab can land outside what sRGB can show, so each channel is held to 0..1 before
    // encoding.
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

Triple toOKLab(const QColor &color)
{
    const double r = toLinear(color.redF()), g = toLinear(color.greenF()), b = toLinear(color.blueF());
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return { 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
        1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
        0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s };
}

QColor fromOKLab(const Triple &lab, double alpha)
{
    // Undoes toOKLab step by step: cubes reverse the cube roots, then the second matrix leads back
    // to linear red, green and blue.
    const double l = std::pow(lab[0] + 0.3963377774 * lab[1] + 0.2158037573 * lab[2], 3);
    const double m = std::pow(lab[0] - 0.1055613458 * lab[1] - 0.0638541728 * lab[2], 3);
    const double s = std::pow(lab[0] - 0.0894841775 * lab[1] - 1.2914855480 * lab[2], 3);
    return QColor::fromRgbF(float(toGamma(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s)),
        float(toGamma(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s)),
        float(toGamma(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s)), float(alpha));
}

} // namespace

QColor mixOKLab(const QColor &a, const QColor &b, double t)
{
    const Triple x = toOKLab(a), y = toOKLab(b);
    Triple mixed;
    for (int i = 0; i < 3; ++i)
        mixed[i] = x[i] + (y[i] - x[i]) * t;
    // Alpha is no part of OKLab and is blended by itself: 1 and 0.5 at t = 0.5 give 0.75. t is not
    // clamped here; color passes values between 0 and 1.
    return fromOKLab(mixed, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QColor color(double fraction, bool isDark)
{
    const QColor green = AppPalette::color(PaletteColor::green, isDark);
    const QColor amber = AppPalette::color(PaletteColor::amber, isDark);
    const QColor red = AppPalette::color(PaletteColor::red, isDark);
    // Has to come before the comparisons: NaN fails them all, and minus infinity would otherwise
    // count as green.
    if (!std::isfinite(fraction))
        return red;
    if (fraction <= 0)
        return green;
    // Each half is stretched to a full blend: 0.25 is halfway from green to amber, 0.75 halfway
    // from amber to red. The end points return the palette colours themselves, without a trip
    // through OKLab.
    if (fraction < 0.5)
        return mixOKLab(green, amber, fraction * 2);
    if (fraction == 0.5)
        return amber;
    if (fraction < 1)
        return mixOKLab(amber, red, (fraction - 0.5) * 2);
    return red;
}

} // namespace halvery::ContextBudget
