/*
 * Turns a text style or an explicit size into a QFont, following the chosen families, base size
 * and scale. A monospaced request is settled first, then a named family, and only then the
 * desktop's own faces. Sizes come from a fixed table scaled by the base size, or from the desktop
 * font's size when no base size is set. Each font() path ends in one helper that sets a pixel size
 * and adds the colour emoji face, after which the weight is applied.
 */
#include "ui/theme/AppTypography.h"

#include "ui/theme/ColourEmojiFace.h"
#include "ui/theme/UprightFontFace.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <cmath>

namespace halvery {

double AppTypography::basePointSize(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle:
        return 26;
    case TextStyle::title:
        return 22;
    case TextStyle::title2:
        return 17;
    case TextStyle::title3:
        return 15;
    case TextStyle::headline:
        return 13;
    case TextStyle::subheadline:
        return 11;
    case TextStyle::body:
        return 13;
    case TextStyle::callout:
        return 12;
    case TextStyle::footnote:
    case TextStyle::caption:
    case TextStyle::caption2:
        return 10;
    }
    // Only a value outside the enumeration gets here; it is sized like body.
    return 13;
}

FontWeight AppTypography::defaultWeight(TextStyle style)
{
    return style == TextStyle::headline ? FontWeight::bold : FontWeight::regular;
}

// Recognises the stored names that stand for a design rather than an installed family. The match
// is exact and case-sensitive: "Serif" is a design, "serif" counts as a family name, and an empty
// name gives none.
std::optional<FontDesign> AppTypography::systemDesign(const QString &family)
{
    if (family == QLatin1String("Monospaced"))
        return FontDesign::monospaced;
    if (family == QLatin1String("Rounded"))
        return FontDesign::rounded;
    if (family == QLatin1String("Serif"))
        return FontDesign::serif;
    return std::nullopt;
}

QFont::Weight AppTypography::qtWeight(FontWeight weight)
{
    switch (weight) {
    case FontWeight::ultraLight:
        return QFont::ExtraLight;
    case FontWeight::thin:
        return QFont::Thin;
    case FontWeight::light:
        return QFont::Light;
    case FontWeight::regular:
        return QFont::Normal;
    case FontWeight::medium:
        return QFont::Medium;
    case FontWeight::semibold:
        return QFont::DemiBold;
    case FontWeight::bold:
        return QFont::Bold;
    case FontWeight::heavy:
        return QFont::ExtraBold;
    case FontWeight::black:
        return QFont::Black;
    }
    return QFont::Normal;
}

double AppTypography::platformBodySize()
{
    const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A font specified in points reports a pixel size of -1, so this succeeds only when the
    // desktop set pixels directly.
    if (general.pixelSize() > 0)
        return general.pixelSize();
    // Points of the desktop font at the logical DPI, in layout points (pixels).
    const double dpi = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->logicalDotsPerInchY() : 96;
    // A point is 1/72 inch: 11 points at 96 DPI are 11 * 96 / 72 = 14.67 pixels, rounded to 15.
    const double size = general.pointSizeF() > 0 ? general.pointSizeF() * dpi / 72.0 : defaultBodySize;
    return std::round(size);
}

// Judges by measuring rather than by the font's declared pitch: a narrow letter, a wide one and
// the space must all advance as far as "M".
bool AppTypography::isMonospaced(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const double advance = metrics.horizontalAdvance(QLatin1Char('M'));
    // Without a usable advance there is nothing to compare; it also keeps zero out of the
    // reference side of qFuzzyCompare, which is unsuited to it.
    if (advance <= 0)
        return false;
    for (const QLatin1Char c : { QLatin1Char('i'), QLatin1Char('W'), QLatin1Char(' ') }) {
        if (!qFuzzyCompare(metrics.horizontalAdvance(c), advance))
            return false;
    }
    return true;
}

// Scales the table size by baseSize over the default body size, so twice the default turns a
// title's 22 into 44. A base size of zero or less leaves the table size as it is. Rounding happens
// once, after both factors.
double AppTypography::pointSize(TextStyle style) const
{
    double size = basePointSize(style);
    if (baseSize > 0)
        size = size * baseSize / defaultBodySize;
    return std::round(size * dynamicScale);
}

namespace {

QFont systemFont(FontDesign design)
{
    switch (design) {
    case FontDesign::monospaced:
        return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    case FontDesign::serif: {
        QFont font(QStringLiteral("serif"));
        font.setStyleHint(QFont::Serif);
        return font;
    }
    case FontDesign::rounded: // no rounded system face here: the system font stands in
    case FontDesign::standard:
        break;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

// Every font the app makes passes here: emoji take the colour face first.
QFont sized(QFont font, double size)
{
    // Qt does not accept a pixel size of zero or less, so a size such as 0.4, which rounds to 0,
    // becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    return ColourEmojiFace::withColourEmoji(font);
}

QFont uprightOrNamed(const QString &family, double size)
{
    if (const std::optional<QString> style = UprightFontFace::cache().descriptor(family)) {
        // The 12 is only a placeholder, since sized() sets the real size below.
        QFont font = QFontDatabase::font(family, *style, 12);
        // A style name left on the font would take precedence over the weight the callers set
        // afterwards.
        font.setStyleName(QString()); // let the weight below choose within the family
        font.setFamilies({ family });
        return sized(font, size);
    }
    QFont font(family); // falls back to the default font when not installed
    return sized(font, size);
}

} // namespace

QFont AppTypography::font(TextStyle style, std::optional<FontWeight> weight, std::optional<FontDesign> design) const
{
    const FontWeight chosenWeight = weight.value_or(defaultWeight(style));
    // Tested before the family, so code stays monospaced when another family is chosen for the
    // rest of the text.
    if (design == FontDesign::monospaced) {
        const double size = pointSize(style);
        if (!codeFamily.isEmpty() && UprightFontFace::cache().descriptor(codeFamily))
            return codePlatformFont(codeFamily, size, chosenWeight);
        QFont font = sized(systemFont(FontDesign::monospaced), size);
        font.setWeight(qtWeight(chosenWeight));
        return font;
    }
    // A named family wins over any other requested design: asking for serif here still gives that
    // family.
    if (!family.isEmpty() && !systemDesign(family)) {
        QFont font = uprightOrNamed(family, pointSize(style));
        font.setWeight(qtWeight(chosenWeight));
        return font;
    }
    // The family is now empty or the name of a design, so the order is the explicit request, then
    // the stored design, then standard.
    const FontDesign chosenDesign = design.value_or(systemDesign(family).value_or(FontDesign::standard));
    QFont font = systemFont(chosenDesign);
    if (baseSize <= 0) {
        // The desktop's own size stands for body; other styles keep their ratio to it.
        const double body = platformBodySize();
        // Computed here because pointSize() leaves the table size unscaled when there is no base
        // size and knows nothing of the desktop's.
        font = sized(font, std::round(basePointSize(style) * body / defaultBodySize * dynamicScale));
        font.setWeight(qtWeight(weight.value_or(defaultWeight(style))));
        return font;
    }
    font = sized(font, pointSize(style));
    font.setWeight(qtWeight(chosenWeight));
    return font;
}

// Takes the size as given, without baseSize or dynamicScale, and defaults to regular weight
// because there is no style to supply one.
QFont AppTypography::font(double size, std::optional<FontWeight> weight, std::optional<FontDesign> design) const
{
    const FontWeight chosenWeight = weight.value_or(FontWeight::regular);
    if (design == FontDesign::monospaced) {
        if (!codeFamily.isEmpty() && UprightFontFace::cache().descriptor(codeFamily))
            return codePlatformFont(codeFamily, size, chosenWeight);
        QFont font = sized(systemFont(FontDesign::monospaced), size);
        font.setWeight(qtWeight(chosenWeight));
        return font;
    }
    if (!family.isEmpty() && !systemDesign(family)) {
        QFont font = uprightOrNamed(family, size);
        font.setWeight(qtWeight(chosenWeight));
        return font;
    }
    QFont font = sized(systemFont(design.value_or(systemDesign(family).value_or(FontDesign::standard))), size);
    font.setWeight(qtWeight(chosenWeight));
    return font;
}

QList<QFont> AppTypography::faces() const
{
    // The desktop's faces too where a family is chosen: they stand in for a
    // chosen family that is not installed.
    QList<QFont> faces;
    if (!family.isEmpty() && !systemDesign(family))
        faces.append(QFont(family));
    if (!codeFamily.isEmpty())
        faces.append(QFont(codeFamily));
    // Rounded is left out because systemFont() answers it with the same face as standard.
    for (const FontDesign design : { FontDesign::standard, FontDesign::monospaced, FontDesign::serif })
        faces.append(systemFont(design));
    return faces;
}

QFont AppTypography::codePlatformFont(const QString &family, double size, FontWeight weight)
{
    if (!family.isEmpty() && UprightFontFace::cache().descriptor(family)) {
        QFont font = uprightOrNamed(family, size);
        // A named code family knows only two states: semibold and heavier all become bold, and
        // lighter requests keep the weight the face came with. The fixed system font below takes
        // the exact weight instead.
        if (int(qtWeight(weight)) >= int(QFont::DemiBold))
            font.setBold(true);
        return font;
    }
    QFont font = sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), size);
    font.setWeight(qtWeight(weight));
    return font;
}

} // namespace halvery
