/*
 * Resolves the Markdown colours from the app palette, once for the light and once for the dark
 * appearance, and hands out copies. The current look only decides which of the two sets is
 * returned.
 */
#include "ui/markdown/MarkdownColors.h"

#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

namespace halvery {

namespace {

MarkdownColors fromPalette(bool isDark)
{
    using P = PaletteColor;
    using S = SystemColor;
    auto named = [isDark](P p) { return AppPalette::color(p, isDark); };
    auto system = [isDark](S s) { return AppPalette::system(s, isDark); };
    MarkdownColors c;
    c.appearance = isDark ? QStringLiteral("dark") : QString();
    c.label = system(S::label);
    c.secondaryLabel = system(S::secondaryLabel);
    c.link = system(S::blue);
    c.boardBodyInk = named(P::boardBodyInk);
    c.green = named(P::green);
    c.errorText = named(P::errorText);
    c.amber = named(P::amber);
    c.accentBlue = named(P::accentBlue);
    c.inlineCodeFill = named(P::inlineCodeFill);
    c.boardCodeChip = named(P::boardCodeChip);
    c.codeFill = named(P::codeFill);
    c.chipBorder = named(P::chipBorder);
    c.separator = system(S::separator);
    c.findMatch = named(P::findMatch);
    c.findCurrentMatch = named(P::findCurrentMatch);
    c.findCurrentMatchText = named(P::findCurrentMatchText);
    c.findMatchText = named(P::findMatchText);
    // Only this copy gets the 0.3 alpha; accentBlue itself stays as the palette gives it.
    QColor selection = named(P::accentBlue);
    selection.setAlphaF(0.3f);
    c.selection = selection;
    return c;
}

} // namespace

MarkdownColors MarkdownColors::light()
{
    // Resolved on the first call and kept until the process ends.
    static const MarkdownColors colors = fromPalette(false);
    return colors;
}

MarkdownColors MarkdownColors::dark()
{
    static const MarkdownColors colors = fromPalette(true);
    return colors;
}

MarkdownColors MarkdownColors::current()
{
    // Asked anew at each call, so whoever holds a set must fetch it again when the look changes,
    // as MarkdownText does in readLook().
    return AppLook::current().isDark() ? dark() : light();
}

} // namespace halvery
