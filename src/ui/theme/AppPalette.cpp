/*
 * Defines the app's colours as light and dark pairs and answers lookups by name, system role,
 * terminal code or remaining cache fraction. The system table is the base; the named table is
 * built from it, from literal values and from its own earlier entries. Both are computed on first
 * use and kept for the life of the process. Lookups that take an appearance flag never consult the
 * current look, and AppLook relies on that while it is being constructed; resolving without a flag
 * goes through AppLook::current().
 */
#include "ui/theme/AppPalette.h"

#include "ui/theme/AppLook.h"

#include <array>

namespace halvery {

QColor AppColor::resolve() const
{
    return resolve(AppLook::current().isDark());
}

// Multiplies the alpha each side already has instead of replacing it. The secondary label at
// opacity 0.1 thus ends near 0.05 in light (0.5 * 0.1) and 0.055 in dark (0.55 * 0.1).
AppColor AppColor::opacity(double factor) const
{
    QColor l = light;
    QColor d = dark;
    l.setAlphaF(float(l.alphaF() * factor));
    d.setAlphaF(float(d.alphaF() * factor));
    return { l, d };
}

namespace {

// The parse result is dereferenced without a test, so the argument must be a well-formed six-digit
// literal. Text that may fail to parse belongs in fixed() or dynamic(), which have fallbacks.
QColor hexColor(const char *hex, double alpha = 1.0)
{
    return colorFromParts(*AppColorHex::components(QString::fromLatin1(hex)), alpha);
}

AppColor pair(const char *light, const char *dark, double lightAlpha = 1.0, double darkAlpha = 1.0)
{
    return { hexColor(light, lightAlpha), hexColor(dark, darkAlpha) };
}

// For callers that need bare components to calculate with; text that does not parse counts as
// black.
ColorParts partsOrBlack(const char *hex)
{
    return AppColorHex::components(QString::fromLatin1(hex)).value_or(ColorParts {});
}

// Fills the table in sequence, and the sequence matters: several entries are derived from others
// already stored in the same array. Nothing in here may resolve a colour for the current look,
// because the look's own refresh can be what triggers this build.
std::array<AppColor, kPaletteColorCount> buildNamed()
{
    using P = PaletteColor;
    using S = SystemColor;
    namespace AP = AppPalette;
    std::array<AppColor, kPaletteColorCount> c;
    auto set = [&](P name, const AppColor &color) { c[size_t(name)] = color; };
    // Reads what has been set so far. An entry asked for before its own set() would come back as a
    // pair of invalid colours, so amber has to precede caution, and caution the two card colours
    // made from it.
    auto get = [&](P name) { return c[size_t(name)]; };

    set(P::boardInk, AP::dynamic(QStringLiteral("#23304A"), QStringLiteral("#D8DEEA")));
    set(P::amber, AP::fixed(QStringLiteral("#E8A33D")));
    set(P::accentBlue, AP::fixed(QStringLiteral("#3B6FE0")));
    set(P::waiting, get(P::accentBlue));
    set(P::permission, AP::dynamic(QStringLiteral("#C2348F"), QStringLiteral("#E36BB8")));
    set(P::waitingDone, AP::dynamic(QStringLiteral("#A7BEF1"), QStringLiteral("#6D8CD8")));
    set(P::continuing, AP::fixed(QStringLiteral("#14A098")));
    set(P::idle, AP::system(S::gray));
    set(P::green, AP::dynamic(QStringLiteral("#2E9A4E"), QStringLiteral("#62BD7D")));
    set(P::red, AP::system(S::red));
    set(P::errorText, AP::dynamic(QStringLiteral("#D70015"), QStringLiteral("#FF453A")));
    set(P::cardMutedText, AP::dynamic(QStringLiteral("#5F6470"), QStringLiteral("#A0A5B1")));
    set(P::caution, get(P::amber));
    set(P::disclosureFill, get(P::boardInk).opacity(0.045));
    set(P::disclosureBorder, get(P::boardInk).opacity(0.14));
    set(P::findMatch, AP::fixed(QStringLiteral("#FFD60A")).opacity(0.35));
    set(P::findCurrentMatch, AP::fixed(QStringLiteral("#FFD60A")));
    set(P::findCurrentMatchText, AP::system(S::black));
    // The other matches' fill lets what lies under it through, so their text takes
    // an ink of its own that reads on it over any surface of the look (a code
    // block's own grey or purple would not in the dark).
    set(P::findMatchText, AP::dynamic(QStringLiteral("#000000"), QStringLiteral("#FFFFFF")));
    set(P::errorBannerFill, AP::alertFill({ AP::systemRedParts(false), 0.2 }, { AP::systemRedParts(true), 0.2 }));
    // Must stay equal to the amber entry above; the blend needs components, so the value is
    // spelled out again.
    const ColorParts amberParts = partsOrBlack("#E8A33D");
    set(P::cautionBannerFill, AP::alertFill({ amberParts, 0.2 }, { amberParts, 0.2 }));
    set(P::cautionCardFill, get(P::caution).opacity(0.12));
    set(P::cautionCardBorder, get(P::caution).opacity(0.5));
    set(P::snapshotStripFill, get(P::amber).opacity(0.08));
    set(P::cardFill, AP::system(S::secondaryLabel).opacity(0.1));
    // The notice card is an opaque version of a faint label tint. In light, black at 0.5 * 0.1 =
    // 0.05 over the window's 236 gives 0.95 * 236 = 224.2, so about #E0E0E0.
    const AP::SecondaryLabel secondaryLight = AP::secondaryLabelParts(false);
    const AP::SecondaryLabel secondaryDark = AP::secondaryLabelParts(true);
    set(P::noticeCardFill,
        AP::alertFill(
            { secondaryLight.parts, secondaryLight.alpha * 0.1 }, { secondaryDark.parts, secondaryDark.alpha * 0.1 }));
    set(P::codeFill, AP::system(S::secondaryLabel).opacity(0.12));
    set(P::hairline, AP::system(S::gray).opacity(0.15));
    set(P::chipBorder, AP::system(S::secondaryLabel).opacity(0.25));
    set(P::inactiveBar, AP::system(S::secondaryLabel).opacity(0.35));
    set(P::onColor, AP::system(S::white));
    set(P::scrim, AP::system(S::black).opacity(0.6));
    set(P::rowShadow, AP::system(S::black));
    set(P::boardBodyInk, AP::dynamic({ 0, 0, 0 }, 0.88, { 1, 1, 1 }, 0.86));
    set(P::boardCodeChip, AP::dynamic({ 0, 0, 0 }, 0.06, { 1, 1, 1 }, 0.06));
    set(P::deleteCross, get(P::red).opacity(0.7));
    set(P::deleteBorder, get(P::red).opacity(0.4));
    set(P::modeAcceptEdits, AP::system(S::purple));
    set(P::modeBypass, AP::system(S::orange));
    set(P::modePlan, AP::system(S::teal));
    set(P::modeDontAsk, AP::system(S::indigo));
    set(P::modeAuto, AP::system(S::blue));
    set(P::syntaxKeyword, AP::fixed(QStringLiteral("#7C5CBF")));
    set(P::syntaxString, AP::fixed(QStringLiteral("#2A9D8F")));
    set(P::syntaxNumber, AP::fixed(QStringLiteral("#E76F51")));
    set(P::syntaxComment, AP::system(S::gray).opacity(0.85));
    set(P::syntaxLineNumber, AP::system(S::secondaryLabel).opacity(0.7));
    set(P::inlineCodeFill, AP::system(S::gray).opacity(0.15));
    set(P::cacheQuiet, AP::system(S::tertiaryLabel));
    set(P::trayBackground, AP::dynamic(QStringLiteral("#ECECEF"), QStringLiteral("#1F2023")));
    set(P::trayEdge, AP::dynamic(QStringLiteral("#D5D6DB"), QStringLiteral("#34363B")));
    set(P::rowHover, AP::dynamic(QStringLiteral("#E2E3E8"), QStringLiteral("#2A2C30")));
    set(P::pressedFill, AP::dynamic(QStringLiteral("#D3D5DC"), QStringLiteral("#383B40")));
    set(P::rowLifted, AP::dynamic(QStringLiteral("#FFFFFF"), QStringLiteral("#2F3136")));
    set(P::rowLiftedBorder, AP::dynamic(QStringLiteral("#D9DCE3"), QStringLiteral("#3D4046")));
    set(P::cacheWarning, get(P::amber));
    set(P::diffRemovedFill, AP::dynamic({ 0.88, 0.2, 0.2 }, 0.14, { 0.95, 0.35, 0.35 }, 0.22));
    set(P::diffAddedFill, AP::dynamic({ 0.15, 0.62, 0.3 }, 0.14, { 0.35, 0.8, 0.45 }, 0.2));
    set(P::diffRemovedStrongFill, AP::dynamic({ 0.88, 0.2, 0.2 }, 0.32, { 0.95, 0.35, 0.35 }, 0.45));
    set(P::diffAddedStrongFill, AP::dynamic({ 0.15, 0.62, 0.3 }, 0.32, { 0.35, 0.8, 0.45 }, 0.42));
    return c;
}

// Matched to PaletteColor by position alone, so a new colour needs its name at the same place
// here. A name left out would shift those after it and leave a null pointer at the end, which
// still compiles.
constexpr const char *kNames[kPaletteColorCount] = {
    "boardInk",
    "amber",
    "accentBlue",
    "waiting",
    "permission",
    "waitingDone",
    "continuing",
    "idle",
    "green",
    "red",
    "errorText",
    "cardMutedText",
    "caution",
    "disclosureFill",
    "disclosureBorder",
    "findMatch",
    "findCurrentMatch",
    "findCurrentMatchText",
    "findMatchText",
    "errorBannerFill",
    "cautionBannerFill",
    "cautionCardFill",
    "cautionCardBorder",
    "snapshotStripFill",
    "cardFill",
    "noticeCardFill",
    "codeFill",
    "hairline",
    "chipBorder",
    "inactiveBar",
    "onColor",
    "scrim",
    "rowShadow",
    "boardBodyInk",
    "boardCodeChip",
    "deleteCross",
    "deleteBorder",
    "modeAcceptEdits",
    "modeBypass",
    "modePlan",
    "modeDontAsk",
    "modeAuto",
    "syntaxKeyword",
    "syntaxString",
    "syntaxNumber",
    "syntaxComment",
    "syntaxLineNumber",
    "inlineCodeFill",
    "cacheQuiet",
    "trayBackground",
    "trayEdge",
    "rowHover",
    "pressedFill",
    "rowLifted",
    "rowLiftedBorder",
    "cacheWarning",
    "diffRemovedFill",
    "diffAddedFill",
    "diffRemovedStrongFill",
    "diffAddedStrongFill",
};

// One row of the terminal colour table: the SGR code and its hex value, the same in light and
// dark.
struct AnsiEntry
{
    int code;
    const char *hex;
};

constexpr AnsiEntry kAnsiHex[] = {
    { 30, "#000000" },
    { 31, "#E53E3E" },
    { 32, "#38A169" },
    { 33, "#D69E2E" },
    { 34, "#3182CE" },
    { 35, "#805AD5" },
    { 36, "#319795" },
    { 37, "#A0AEC0" },
    { 90, "#718096" },
    { 91, "#FC8181" },
    { 92, "#68D391" },
    { 93, "#F6E05E" },
    { 94, "#63B3ED" },
    { 95, "#B794F4" },
    { 96, "#4FD1C5" },
    { 97, "#E2E8F0" },
};

// Parses its literals on each call; AppPalette::system() keeps the results. The switch has no
// default label, which lets compilers warn when a new enumerator has no case.
AppColor systemColor(SystemColor which)
{
    switch (which) {
    case SystemColor::gray:
        return pair("#8E8E93", "#8E8E93");
    case SystemColor::red:
        return pair("#FF3B30", "#FF453A");
    case SystemColor::black:
        return pair("#000000", "#000000");
    case SystemColor::white:
        return pair("#FFFFFF", "#FFFFFF");
    case SystemColor::purple:
        return pair("#AF52DE", "#BF5AF2");
    case SystemColor::orange:
        return pair("#FF9500", "#FF9F0A");
    case SystemColor::teal:
        return pair("#30B0C7", "#40C8E0");
    case SystemColor::indigo:
        return pair("#5856D6", "#5E5CE6");
    case SystemColor::blue:
        return pair("#007AFF", "#0A84FF");
    case SystemColor::label:
        return pair("#000000", "#FFFFFF", 0.85, 0.85);
    case SystemColor::secondaryLabel:
        return pair("#000000", "#FFFFFF", 0.5, 0.55);
    case SystemColor::tertiaryLabel:
        return pair("#000000", "#FFFFFF", 0.26, 0.25);
    case SystemColor::windowBackground:
        return pair("#ECECEC", "#323232");
    case SystemColor::controlBackground:
        return pair("#FFFFFF", "#1E1E1E");
    case SystemColor::separator:
        return pair("#000000", "#FFFFFF", 0.1, 0.1);
    }
    // Reached only by a value outside the enumeration, which gets the gray pair.
    return pair("#8E8E93", "#8E8E93");
}

} // namespace

AppColor AppPalette::system(SystemColor which)
{
    // Parsed once: views ask for these on every layout and paint.
    static const std::array<AppColor, size_t(SystemColor::separator) + 1> colors = [] {
        // The size is taken from separator, so that must remain the last enumerator; one added
        // after it would miss the table and be parsed again on every request.
        std::array<AppColor, size_t(SystemColor::separator) + 1> out;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = systemColor(SystemColor(i));
        return out;
    }();
    // A negative value turns into a huge index here, so the one comparison below covers both ends.
    const size_t index = size_t(which);
    return index < colors.size() ? colors[index] : systemColor(which);
}

QColor AppPalette::system(SystemColor which, bool isDark)
{
    return system(which).resolve(isDark);
}

const AppColor &AppPalette::named(PaletteColor name)
{
    // The reference handed out points into this static table and stays valid, so callers may keep
    // it. The index is not checked: the name must be a real enumerator.
    static const std::array<AppColor, kPaletteColorCount> colors = buildNamed();
    return colors[size_t(name)];
}

const char *AppPalette::name(PaletteColor name)
{
    return kNames[size_t(name)];
}

QColor AppPalette::color(PaletteColor name, bool isDark)
{
    return named(name).resolve(isDark);
}

QColor AppPalette::color(PaletteColor name)
{
    return named(name).resolve();
}

AppColor AppPalette::fixed(const QString &hex)
{
    const std::optional<ColorParts> parts = AppColorHex::components(hex);
    if (!parts)
        return system(SystemColor::gray);
    const QColor c = colorFromParts(*parts);
    return { c, c };
}

AppColor AppPalette::dynamic(const QString &light, const QString &dark)
{
    return { colorFromParts(AppColorHex::components(light).value_or(ColorParts { 0, 0, 0 })),
        colorFromParts(AppColorHex::components(dark).value_or(ColorParts { 1, 1, 1 })) };
}

AppColor AppPalette::dynamic(const ColorParts &light, double lightAlpha, const ColorParts &dark, double darkAlpha)
{
    return { colorFromParts(light, lightAlpha), colorFromParts(dark, darkAlpha) };
}

// Mixes each channel as tint * s + window * (1 - s), which gives an opaque colour that needs no
// blending when painted. For the error banner in light, red #FF3B30 at 0.2 over #ECECEC gives
// 239.8, 200.6 and 198.4, so about #F0C9C6.
AppColor AppPalette::alertFill(const Tint &light, const Tint &dark)
{
    auto blend = [](const Tint &tint, const ColorParts &window) {
        const double s = tint.strength;
        return colorFromParts({ tint.parts.red * s + (1 - s) * window.red,
            tint.parts.green * s + (1 - s) * window.green, tint.parts.blue * s + (1 - s) * window.blue });
    };
    return { blend(light, windowBackgroundParts(false)), blend(dark, windowBackgroundParts(true)) };
}

ColorParts AppPalette::windowBackgroundParts(bool isDark)
{
    return partsOf(system(SystemColor::windowBackground, isDark));
}

// Alpha is returned beside the components because ColorParts has no place for it; the notice card
// multiplies it into its tint strength.
AppPalette::SecondaryLabel AppPalette::secondaryLabelParts(bool isDark)
{
    const QColor c = system(SystemColor::secondaryLabel, isDark);
    return { partsOf(c), c.alphaF() };
}

ColorParts AppPalette::systemRedParts(bool isDark)
{
    // Both appearances are worked out on the first call, so the later calls from the cache blend
    // are plain copies.
    static const ColorParts light = partsOf(system(SystemColor::red, false));
    static const ColorParts dark = partsOf(system(SystemColor::red, true));
    return isDark ? dark : light;
}

// Piecewise linear in the fraction left, with no jump where the pieces meet: at 0.5 the
// green-to-amber mix would start at pure green, and at 0.2 it has reached pure amber, where the
// amber-to-red mix begins.
ColorParts AppPalette::cacheRiskParts(double fractionLeft, bool isDark)
{
    double f = fractionLeft;
    // Written as a negation so that NaN also becomes 0 and shows as red, as if nothing were left.
    if (!(f > 0))
        f = 0;
    if (f > 1)
        f = 1;
    // The same values as the palette's green and amber entries, repeated as components; change
    // them together.
    const ColorParts g = partsOrBlack(isDark ? "#62BD7D" : "#2E9A4E");
    const ColorParts a = partsOrBlack("#E8A33D");
    const ColorParts r = systemRedParts(isDark);
    auto mix = [](const ColorParts &from, const ColorParts &to, double t) {
        return ColorParts { from.red + t * (to.red - from.red), from.green + t * (to.green - from.green),
            from.blue + t * (to.blue - from.blue) };
    };
    if (f >= 0.5)
        return g;
    // At 0.35 the weight is (0.5 - 0.35) / 0.3 = 0.5, halfway from green to amber.
    if (f >= 0.2)
        return mix(g, a, (0.5 - f) / 0.3);
    // At 0.1 the weight is 0.1 / 0.2 = 0.5, halfway from amber to red; at 0 it is 1, pure red.
    return mix(a, r, (0.2 - f) / 0.2);
}

std::optional<QColor> AppPalette::ansiColor(int code)
{
    // Searched rather than indexed because the codes come in two separate runs. Code 31 gives
    // #E53E3E, while 39 matches no row and gives none.
    for (const AnsiEntry &entry : kAnsiHex) {
        if (entry.code != code)
            continue;
        const std::optional<ColorParts> parts = AppColorHex::components(QString::fromLatin1(entry.hex));
        if (!parts)
            return std::nullopt;
        return colorFromParts(*parts);
    }
    return std::nullopt;
}

QPalette AppPalette::applicationPalette(bool isDark, const QColor &accent)
{
    // Ties every lookup to the appearance passed in, since the look asking for this palette need
    // not be the current one.
    auto sys = [isDark](SystemColor c) { return system(c, isDark); };
    QPalette p;
    const QColor window = sys(SystemColor::windowBackground);
    const QColor base = sys(SystemColor::controlBackground);
    // An opaque text colour, unlike the system label colour, which carries an alpha of 0.85.
    const QColor text = isDark ? QColor(0xEB, 0xEB, 0xF0) : QColor(0x1D, 0x1D, 0x1F);
    const QColor button = isDark ? QColor(0x4A, 0x4A, 0x4E) : QColor(0xFF, 0xFF, 0xFF);
    // Setting a role without naming a group writes it for the active, inactive and disabled groups
    // alike.
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, isDark ? QColor(0x2A, 0x2A, 0x2C) : QColor(0xF4, 0xF5, 0xF5));
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, sys(SystemColor::tertiaryLabel));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(Qt::white));
    p.setColor(QPalette::Light, isDark ? QColor(0x5A, 0x5A, 0x5E) : QColor(Qt::white));
    p.setColor(QPalette::Midlight, isDark ? QColor(0x48, 0x48, 0x4C) : QColor(0xE3, 0xE3, 0xE3));
    p.setColor(QPalette::Mid, isDark ? QColor(0x3A, 0x3A, 0x3C) : QColor(0xC8, 0xC8, 0xC8));
    p.setColor(QPalette::Dark, isDark ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xA0, 0xA0, 0xA0));
    p.setColor(QPalette::Shadow, QColor(Qt::black));
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, QColor(Qt::white));
    p.setColor(QPalette::Link, accent);
    // A factor of 120 divides the colour's HSV value by 1.2, so visited links stay recognisably
    // the accent, only darker.
    p.setColor(QPalette::LinkVisited, accent.darker(120));
    const QColor disabled = isDark ? QColor(0x80, 0x80, 0x84) : QColor(0xA0, 0xA0, 0xA4);
    // These have to come after the general settings above, which would otherwise overwrite the
    // disabled group with the normal text colour.
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    return p;
}

} // namespace halvery
