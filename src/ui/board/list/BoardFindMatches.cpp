#include "ui/board/list/BoardFindMatches.h"

#include "ui/theme/AppPalette.h"

namespace halvery {

QList<QTextLayout::FormatRange> BoardFindMatches::formats(
    const FindHighlight &highlight, const QString &plain, const QString &key, bool isDark)
{
    QList<QTextLayout::FormatRange> out;
    if (highlight.query.isEmpty())
        return out;
    for (const FindTextMatch &match : highlight.textMatches(plain, key)) {
        QTextCharFormat format;
        if (match.isCurrent) {
            format.setBackground(AppPalette::color(PaletteColor::findCurrentMatch, isDark));
            format.setForeground(AppPalette::color(PaletteColor::findCurrentMatchText, isDark));
        } else {
            format.setBackground(AppPalette::color(PaletteColor::findMatch, isDark));
        }
        out.append({ match.location, match.length, format });
    }
    return out;
}

void BoardFindMatches::appendHighlights(QList<TextLayoutStack::Highlight> &out, const FindHighlight &highlight,
    const QString &plain, const QString &key, int offset, bool isDark)
{
    if (highlight.query.isEmpty())
        return;
    for (const FindTextMatch &match : highlight.textMatches(plain, key)) {
        if (match.isCurrent)
            out << TextLayoutStack::Highlight { offset + match.location, match.length,
                AppPalette::color(PaletteColor::findCurrentMatch, isDark),
                AppPalette::color(PaletteColor::findCurrentMatchText, isDark) };
        else
            out << TextLayoutStack::Highlight { offset + match.location, match.length,
                AppPalette::color(PaletteColor::findMatch, isDark), std::nullopt };
    }
}

} // namespace halvery
