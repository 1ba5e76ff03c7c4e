/*
 * Derives fonts, colours and spacings from the fields of a theme, with separate rules for the chat
 * and board looks. Sizes and spacings are multiples of the base font's size, so changing that font
 * scales the whole rendering. The font helpers return changed copies and leave their argument
 * alone. cacheKey joins the theme's inputs, rather than the derived values, into one string, using
 * the same names that the parsing functions read back.
 */
#include "ui/markdown/ChatMarkdownTheme.h"

#include "ui/theme/AppTypography.h"
#include "ui/board/BoardTypography.h"

#include <QtGui/QFontDatabase>

#include <cmath>

namespace halvery {

QString rawValue(ChatMarkdownLook look)
{
    return look == ChatMarkdownLook::board ? QStringLiteral("board") : QStringLiteral("chat");
}

// These strings are both parsed by markdownTextTone and written into cacheKey, so changing one
// affects both uses. The empty result is reached only by a value outside the enum.
QString rawValue(MarkdownTextTone tone)
{
    switch (tone) {
    case MarkdownTextTone::standard:
        return QStringLiteral("standard");
    case MarkdownTextTone::secondary:
        return QStringLiteral("secondary");
    case MarkdownTextTone::green:
        return QStringLiteral("green");
    case MarkdownTextTone::red:
        return QStringLiteral("red");
    case MarkdownTextTone::amber:
        return QStringLiteral("amber");
    }
    return {};
}

// Tries each look through rawValue, so the spelling lives in one place. The match is exact,
// including case, and a new look must be added to this list to be recognised.
std::optional<ChatMarkdownLook> chatMarkdownLook(const QString &raw)
{
    for (ChatMarkdownLook l : { ChatMarkdownLook::chat, ChatMarkdownLook::board })
        if (rawValue(l) == raw)
            return l;
    return std::nullopt;
}

std::optional<MarkdownTextTone> markdownTextTone(const QString &raw)
{
    for (MarkdownTextTone t : { MarkdownTextTone::standard, MarkdownTextTone::secondary, MarkdownTextTone::green,
             MarkdownTextTone::red, MarkdownTextTone::amber })
        if (rawValue(t) == raw)
            return t;
    return std::nullopt;
}

// Qt reports -1 for the unit a font is not sized in, so the pixel size is tried first, then the
// point size, then the default.
double ChatMarkdownTheme::pointSize(const QFont &font)
{
    // The app's fonts are sized in layout points, one point to a device-independent pixel.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() > 0 ? font.pointSizeF() : AppTypography::defaultBodySize;
}

// A size of zero or less returns the font unchanged. Pixel sizes are whole numbers of at least 1,
// so 13.76 becomes 14, while point sizes keep their fraction.
QFont ChatMarkdownTheme::resized(const QFont &font, double size)
{
    QFont f = font;
    if (size <= 0)
        return f;
    if (font.pixelSize() > 0)
        f.setPixelSize(std::max(1, int(std::lround(size))));
    else
        f.setPointSizeF(size);
    return f;
}

double ChatMarkdownTheme::baseSize() const
{
    return pointSize(baseFont);
}

// The chat look ignores the tone. In the board look each tone has its own colour, and the last
// return serves only values outside the enum.
QColor ChatMarkdownTheme::textColor() const
{
    if (look == ChatMarkdownLook::chat)
        return colors.label;
    switch (tone) {
    case MarkdownTextTone::standard:
        return colors.boardBodyInk;
    case MarkdownTextTone::secondary:
        return colors.secondaryLabel;
    case MarkdownTextTone::green:
        return colors.green;
    case MarkdownTextTone::red:
        return colors.errorText;
    case MarkdownTextTone::amber:
        return colors.amber;
    }
    return colors.label;
}

// At a base size of 20 the headings are 30, 26 and 23, and level 4 and deeper stay at 20.
static double chatHeadingScale(int level)
{
    switch (level) {
    case 1:
        return 1.5;
    case 2:
        return 1.3;
    case 3:
        return 1.15;
    default:
        return 1.0;
    }
}

// Without a strong base font, the base font is made semibold instead. A strong font already at the
// wanted size is not resized.
QFont ChatMarkdownTheme::strongFontAt(double size, const QFont &italicLike) const
{
    if (!strongBaseFont)
        return semibold(baseFont, size);
    QFont f = *strongBaseFont;
    if (pointSize(f) != size)
        f = resized(f, size);
    if (italicLike.italic())
        f = italic(f);
    return f;
}

QFont ChatMarkdownTheme::headingFont(int level) const
{
    const double s = baseSize();
    if (look == ChatMarkdownLook::chat)
        return semibold(baseFont, s * chatHeadingScale(level));
    return strongFontAt(s * BoardTypography::headingScale(level), baseFont);
}

// At a base size of 20 the chat look gives 15 for every level. In the board look the space grows
// with the heading's scale: a scale of 1 gives none, and 1.5 gives 8.
double ChatMarkdownTheme::headingSpacingBefore(int level) const
{
    const double s = baseSize();
    if (look == ChatMarkdownLook::chat)
        return 0.75 * s;
    return 0.8 * s * (BoardTypography::headingScale(level) - 1.0);
}

// The chat look uses 0.3 of the base size. In the board look a base size of 15 gives 12, and 16
// for level 1.
double ChatMarkdownTheme::headingSpacingAfter(int level) const
{
    const double s = baseSize();
    if (look == ChatMarkdownLook::chat)
        return s * 0.75 * 0.4;
    return 0.8 * s + (level == 1 ? s * 4.0 / 15.0 : 0.0);
}

// A base size of 20 gives 3 in the chat look; a base size of 15 gives 7 in the board look.
double ChatMarkdownTheme::listItemSpacing() const
{
    const double s = baseSize();
    return look == ChatMarkdownLook::chat ? s * 0.75 * 0.2 : s * 7.0 / 15.0;
}

double ChatMarkdownTheme::codeLineSpacing() const
{
    return look == ChatMarkdownLook::chat ? 0.2 * baseSize() : 0.0;
}

// Chat code is sized from the base font, so it stays the same size inside a heading. Board code
// follows the text around it: 17.2 beside text of 20.
QFont ChatMarkdownTheme::inlineCodeFont(const QFont &around) const
{
    if (look == ChatMarkdownLook::chat)
        return codeFont(codeFamily, 0.92 * baseSize(), QFont::Normal);
    // The name comparison also catches a strong font whose own weight is below semibold. It works
    // at different sizes because fontName leaves the size out.
    const bool heavy = isSemiboldOrHeavier(around) || (strongBaseFont && fontName(*strongBaseFont) == fontName(around));
    return codeFont(codeFamily, 0.86 * pointSize(around), heavy ? QFont::DemiBold : QFont::Normal);
}

QColor ChatMarkdownTheme::inlineCodeBackground() const
{
    return look == ChatMarkdownLook::chat ? colors.inlineCodeFill : colors.boardCodeChip;
}

// An explicit override wins in both looks.
QColor ChatMarkdownTheme::linkColor() const
{
    if (linkColorOverride)
        return *linkColorOverride;
    return look == ChatMarkdownLook::chat ? colors.link : colors.accentBlue;
}

// Writes whole numbers with a decimal part: 15 gives "15.0" and 14.5 stays "14.5". The letter
// tests leave exponents, "nan" and "inf" without a suffix.
static QString shortestDouble(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

// A field that changes the rendering must be part of this key, or different themes would share a
// cached result. Unset options keep an empty place, as in "chat|standard|false|||Body|15.0|Mono".
// The palette enters only by its appearance name, so palettes that differ need different names.
QString ChatMarkdownTheme::cacheKey() const
{
    QStringList fields { rawValue(look), rawValue(tone),
        breaksCodePaths ? QStringLiteral("true") : QStringLiteral("false"),
        strongBaseFont ? fontName(*strongBaseFont) : QString(),
        linkColorOverride ? colorKey(*linkColorOverride) : QString(), fontName(baseFont), shortestDouble(baseSize()),
        codeFamily };
    if (!colors.appearance.isEmpty())
        fields << colors.appearance;
    return fields.join(u'|');
}

// Converted to RGB first, so a colour given in another model gets a key of the same form. Opaque
// white is "1.0000,1.0000,1.0000,1.0000".
QString ChatMarkdownTheme::colorKey(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("invalid");
    const QColor c = color.toRgb();
    return QString::asprintf("%.4f,%.4f,%.4f,%.4f", c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

// Adds the weight only when it is not normal, as in "Body-600-Italic" for semibold italic.
QString ChatMarkdownTheme::fontName(const QFont &font)
{
    QString name = font.family();
    if (font.weight() != QFont::Normal)
        name += u'-' + QString::number(int(font.weight()));
    if (font.italic())
        name += QStringLiteral("-Italic");
    return name;
}

QFont ChatMarkdownTheme::semibold(const QFont &font, double size)
{
    QFont f = resized(font, size);
    f.setWeight(QFont::DemiBold);
    return f;
}

QFont ChatMarkdownTheme::italic(const QFont &font)
{
    QFont f = font;
    f.setItalic(true);
    return f;
}

QFont ChatMarkdownTheme::bold(const QFont &font)
{
    QFont f = font;
    f.setWeight(QFont::Bold);
    return f;
}

bool ChatMarkdownTheme::isSemiboldOrHeavier(const QFont &font)
{
    return font.weight() >= QFont::DemiBold;
}

// Weights are reduced to two: semibold and above become semibold, and lighter ones, medium
// included, become regular.
QFont ChatMarkdownTheme::codeFont(const QString &family, double size, QFont::Weight weight)
{
    return AppTypography::codePlatformFont(
        family, size, weight >= QFont::DemiBold ? FontWeight::semibold : FontWeight::regular);
}

} // namespace halvery
