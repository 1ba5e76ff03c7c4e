/*
 * Derives the cell's fonts from a body text size, and the numbers that layout and memo keys read
 * back from a font. The sizes pass through one rounding helper, so header, code and captions scale
 * together.
 */
#include "ui/tools/bash/BashToolCellFonts.h"

#include "ui/theme/AppTypography.h"

#include <QtGui/QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace halvery {

namespace {
// With a 16-pt body, 10 becomes 12.3 and so 12, and 12 becomes 14.8 and so 15.
int scaled(double points, double bodySize)
{
    const double s = bodySize > 0 ? bodySize : AppTypography::defaultBodySize;
    // std::round takes halves away from zero.
    return std::max(1, int(std::round(points * s / AppTypography::defaultBodySize)));
}
} // namespace

int BashToolCellFonts::smallSize(double bodySize)
{
    return scaled(10, bodySize);
}

int BashToolCellFonts::largeSize(double bodySize)
{
    return scaled(12, bodySize);
}

BashToolCellFonts BashToolCellFonts::make(double bodySize, const QString &codeFamily)
{
    const AppTypography system;
    const int small = smallSize(bodySize);
    BashToolCellFonts fonts;
    fonts.header = system.font(double(largeSize(bodySize)), FontWeight::regular);
    fonts.code = AppTypography::codePlatformFont(codeFamily, small, FontWeight::regular);
    fonts.caption = system.font(double(small), FontWeight::regular);
    fonts.caption2 = fonts.caption;
    return fonts;
}

double BashToolCellFonts::lineHeight(const QFont &font)
{
    const QFontMetricsF metrics(font);
    return std::ceil(metrics.ascent() + metrics.descent() + metrics.leading() + 1);
}

QString BashToolCellFonts::key(const QFont &font)
{
    // Weight keeps regular and bold apart in the measurement memo; fonts differing only in another
    // trait, such as italics, share a key.
    return font.family() + u'|' + QString::number(size(font)) + u'|' + QString::number(font.weight());
}

// Qt gives a pixel size of -1 for a font set in points, which then reports its point size.
double BashToolCellFonts::size(const QFont &font)
{
    // Layout points are pixels: the app's fonts are sized in pixels.
    return font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF();
}

} // namespace halvery
