#pragma once

#include "ui/theme/AppColorHex.h"

#include <QtGui/QColor>
#include <QtGui/QPalette>

#include <optional>

namespace halvery {

// A colour that follows the appearance: a light and a dark value, resolved when painting.
struct AppColor
{
    QColor light;
    QColor dark;

    [[nodiscard]] QColor resolve(bool isDark) const { return isDark ? dark : light; }
    // Resolved for the current look (AppLook::current()).
    [[nodiscard]] QColor resolve() const;
    [[nodiscard]] AppColor opacity(double factor) const;
    bool operator==(const AppColor &) const = default;
};

// Every named colour of the app, in the order of the palette table.
enum class PaletteColor {
    boardInk,
    amber,
    accentBlue,
    waiting,
    permission,
    waitingDone,
    continuing,
    idle,
    green,
    red,
    errorText,
    cardMutedText,
    caution,
    disclosureFill,
    disclosureBorder,
    findMatch,
    findCurrentMatch,
    findCurrentMatchText,
    findMatchText,
    errorBannerFill,
    cautionBannerFill,
    cautionCardFill,
    cautionCardBorder,
    snapshotStripFill,
    cardFill,
    noticeCardFill,
    codeFill,
    hairline,
    chipBorder,
    inactiveBar,
    onColor,
    scrim,
    rowShadow,
    boardBodyInk,
    boardCodeChip,
    deleteCross,
    deleteBorder,
    modeAcceptEdits,
    modeBypass,
    modePlan,
    modeDontAsk,
    modeAuto,
    syntaxKeyword,
    syntaxString,
    syntaxNumber,
    syntaxComment,
    syntaxLineNumber,
    inlineCodeFill,
    cacheQuiet,
    trayBackground,
    trayEdge,
    rowHover,
    pressedFill,
    rowLifted,
    rowLiftedBorder,
    cacheWarning,
    diffRemovedFill,
    diffAddedFill,
    diffRemovedStrongFill,
    diffAddedStrongFill,
};
inline constexpr int kPaletteColorCount = int(PaletteColor::diffAddedStrongFill) + 1;

// The platform's semantic colours the palette builds on. On this platform they are the
// app's own fixed light and dark values, so every window looks the same on any desktop.
enum class SystemColor {
    gray,
    red,
    black,
    white,
    purple,
    orange,
    teal,
    indigo,
    blue,
    label,
    secondaryLabel,
    tertiaryLabel,
    windowBackground,
    controlBackground,
    separator,
};

// The single place where colour values are defined.
namespace AppPalette {

struct Tint
{
    ColorParts parts;
    double strength = 0;
};

struct SecondaryLabel
{
    ColorParts parts;
    double alpha = 1;
};

[[nodiscard]] const AppColor &named(PaletteColor name);
[[nodiscard]] const char *name(PaletteColor name);
[[nodiscard]] QColor color(PaletteColor name, bool isDark);
// Resolved for the current look.
[[nodiscard]] QColor color(PaletteColor name);

[[nodiscard]] AppColor system(SystemColor which);
[[nodiscard]] QColor system(SystemColor which, bool isDark);

// Fixed hex (system gray when the text does not parse).
[[nodiscard]] AppColor fixed(const QString &hex);
// Light falls back to black, dark to white when their text does not parse.
[[nodiscard]] AppColor dynamic(const QString &light, const QString &dark);
[[nodiscard]] AppColor dynamic(const ColorParts &light, double lightAlpha, const ColorParts &dark, double darkAlpha);
// Opaque: each appearance's tint laid over that appearance's window background.
[[nodiscard]] AppColor alertFill(const Tint &light, const Tint &dark);

// The prompt-cache clock blend: green down to half, amber at one fifth, red at nothing left.
[[nodiscard]] ColorParts cacheRiskParts(double fractionLeft, bool isDark);
[[nodiscard]] ColorParts windowBackgroundParts(bool isDark);
[[nodiscard]] SecondaryLabel secondaryLabelParts(bool isDark);
[[nodiscard]] ColorParts systemRedParts(bool isDark);

// Terminal foreground colour for an SGR code (30-37, 90-97); none for anything else.
[[nodiscard]] std::optional<QColor> ansiColor(int code);

// The application palette of an appearance, built from the same colours.
[[nodiscard]] QPalette applicationPalette(bool isDark, const QColor &accent);

} // namespace AppPalette

} // namespace halvery
