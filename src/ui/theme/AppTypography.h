#pragma once

#include <QtCore/QString>
#include <QtGui/QFont>

#include <optional>

namespace halvery {

enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    subheadline,
    body,
    callout,
    footnote,
    caption,
    caption2,
};

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };
enum class FontDesign { standard, monospaced, rounded, serif };

// The user's fonts: what every view reads to make fonts for text styles and sizes.
// Sizes are in points of the layout (one point is one device-independent pixel).
struct AppTypography
{
    QString family;
    double baseSize = 0;
    double dynamicScale = 1.0;
    qint64 fontRegistrationCount = 0;
    QString codeFamily;

    static constexpr double defaultBodySize = 13;
    static constexpr FontDesign boardFontDesign = FontDesign::serif;

    bool operator==(const AppTypography &) const = default;

    [[nodiscard]] static double basePointSize(TextStyle style);
    [[nodiscard]] static FontWeight defaultWeight(TextStyle style);
    [[nodiscard]] static std::optional<FontDesign> systemDesign(const QString &family);
    [[nodiscard]] static QFont::Weight qtWeight(FontWeight weight);

    // Size of a style: its base size scaled by the user's body size, rounded to whole points.
    [[nodiscard]] double pointSize(TextStyle style) const;
    [[nodiscard]] QFont font(TextStyle style, std::optional<FontWeight> weight = std::nullopt,
        std::optional<FontDesign> design = std::nullopt) const;
    // An explicit size, used unchanged.
    [[nodiscard]] QFont font(double size, std::optional<FontWeight> weight = std::nullopt,
        std::optional<FontDesign> design = std::nullopt) const;
    [[nodiscard]] static QFont codePlatformFont(const QString &family, double size, FontWeight weight);
    // The families this typography's fonts start from, unsized: the text
    // face (the chosen family or the desktop's), the code face and the serif
    // face.
    [[nodiscard]] QList<QFont> faces() const;

    // Whether every glyph of the font takes one advance, judged from the glyphs themselves
    // ('i', 'M', 'W' and a space of equal width): fontconfig's fixed-pitch flag is missing
    // on many monospaced faces, so it is not read.
    [[nodiscard]] static bool isMonospaced(const QFont &font);

    // The desktop's body size, which stands in for the platform's text-style sizes when
    // the user has chosen none.
    [[nodiscard]] static double platformBodySize();
};

} // namespace halvery
