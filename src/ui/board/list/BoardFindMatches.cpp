/*
 * Turns the matches that a FindHighlight reports for a text into three drawing forms: layout
 * formats, highlights placed within a longer text, and HTML for a label. Each form picks one of
 * two colour pairs by isCurrent. An empty query ends each function before any matching is done.
 */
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
            format.setForeground(AppPalette::color(PaletteColor::findMatchText, isDark));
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
        // Match positions count from the start of plain, so offset moves them into the whole text:
        // with offset 10, a match at 3 is highlighted at 13.
        if (match.isCurrent)
            out << TextLayoutStack::Highlight { offset + match.location, match.length,
                AppPalette::color(PaletteColor::findCurrentMatch, isDark),
                AppPalette::color(PaletteColor::findCurrentMatchText, isDark) };
        else
            out << TextLayoutStack::Highlight { offset + match.location, match.length,
                AppPalette::color(PaletteColor::findMatch, isDark),
                AppPalette::color(PaletteColor::findMatchText, isDark) };
    }
}

std::optional<QString> BoardFindMatches::richText(
    const FindHighlight &highlight, const QString &plain, const QString &key, bool isDark)
{
    if (highlight.query.isEmpty())
        return std::nullopt;
    const QList<FindTextMatch> matches = highlight.textMatches(plain, key);
    if (matches.isEmpty())
        return std::nullopt;
    // Escaping comes first, so the br tags put in for line breaks are not escaped themselves.
    const auto escaped = [](const QString &text) {
        return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    };
    QString html;
    int at = 0;
    for (const FindTextMatch &match : matches) {
        // Relies on matches in ascending order without overlap, since at only moves forward. For
        // "abcd" with one match at 1 of length 2, the pieces are "a", the span "bc" and the tail
        // "d".
        html += escaped(plain.mid(at, match.location - at));
        const QColor fill
            = AppPalette::color(match.isCurrent ? PaletteColor::findCurrentMatch : PaletteColor::findMatch, isDark);
        const QColor ink = AppPalette::color(
            match.isCurrent ? PaletteColor::findCurrentMatchText : PaletteColor::findMatchText, isDark);
        // The fill keeps its alpha in the hex name; the ink is written without one.
        const QString style
            = QStringLiteral("background-color:%1;color:%2;").arg(fill.name(QColor::HexArgb), ink.name(QColor::HexRgb));
        // One arg call fills both places at once, so a "%1" inside the matched text is not taken
        // for a placeholder.
        html += QStringLiteral("<span style=\"%1\">%2</span>")
                    .arg(style, escaped(plain.mid(match.location, match.length)));
        at = match.location + match.length;
    }
    html += escaped(plain.mid(at));
    return html;
}

} // namespace halvery
