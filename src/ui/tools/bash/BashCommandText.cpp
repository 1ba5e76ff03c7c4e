/*
 * Builds the styled texts of Bash commands. A subcommand's highlighting is computed without fonts
 * and cached, then commandLine() puts font, label colour and bold on a fresh text, and
 * commandBlock() joins such lines into paragraphs. The header texts are built directly, with no
 * highlighting. elided() shortens a finished text while keeping its attributes.
 */
#include "ui/tools/bash/BashCommandText.h"

#include "net/text/HiddenMarks.h"
#include "ui/theme/AppPalette.h"
#include "ui/tools/ContentCache.h"
#include "ui/tools/ToolText.h"

#include <QtGui/QFontMetricsF>

#include <atomic>

namespace halvery {

namespace {

// Atomic because texts may be built on several threads at once.
std::atomic<quint64> g_highlighted { 0 };

// Scales the alpha the colour already has: 0.5 with a factor of 0.6 becomes 0.3.
QColor faded(QColor color, double factor)
{
    color.setAlphaF(float(color.alphaF() * factor));
    return color;
}

TextAttributes attributes(const QFont &font, const QColor &color)
{
    TextAttributes a;
    a.font = font;
    a.foreground = color;
    return a;
}

QFont bold(QFont font, QFont::Weight weight = QFont::Bold)
{
    font.setWeight(weight);
    return font;
}

// Holds no font or label colour, so one cached entry serves every size and both appearances.
struct HighlightedLine
{
    ToolText::CompactHighlight highlight;
    int boldLength = 0; // the first word, at boldStart
    int boldStart = 0;
};

HighlightedLine highlightUncached(const QString &subCommand)
{
    ++g_highlighted;
    HighlightedLine line;
    bool blank = true;
    for (QChar c : subCommand) {
        if (c != u' ' && c != u'\t') {
            blank = false;
            break;
        }
    }
    // A line of only spaces and tabs skips the highlighter and has no bold word, though it still
    // counts in g_highlighted.
    if (blank) {
        SyntaxHighlighter::Highlighted plain;
        plain.text = subCommand;
        line.highlight = ToolText::CompactHighlight(plain);
        return line;
    }
    line.highlight
        = ToolText::CompactHighlight(SyntaxHighlighter::highlightLine(subCommand, SyntaxHighlighter::Language::bash));
    // The first word ends at the first space: "git status" gives "git", start 0 and length 3. A
    // leading space gives an empty word, so nothing is bold. A tab does not end the word.
    const qsizetype space = subCommand.indexOf(u' ');
    const QString word = space < 0 ? subCommand : subCommand.left(space);
    if (!word.isEmpty()) {
        // Searched in the highlighter's own text, because the bold range is later applied to that
        // text. If the word isn't found there, the length stays 0 and commandLine() skips the bold
        // step.
        line.boldStart = int(line.highlight.text().indexOf(word));
        line.boldLength = line.boldStart < 0 ? 0 : int(word.size());
    }
    return line;
}

} // namespace

BashTextColors BashTextColors::make(bool isDark, const QColor &accent)
{
    BashTextColors c;
    c.label = AppPalette::system(SystemColor::label, isDark);
    c.secondary = AppPalette::system(SystemColor::secondaryLabel, isDark);
    c.tertiary = AppPalette::system(SystemColor::tertiaryLabel, isDark);
    c.red = AppPalette::color(PaletteColor::red, isDark);
    c.errorText = AppPalette::color(PaletteColor::errorText, isDark);
    // An invalid accent, such as a default-constructed QColor, falls back to the palette's blue.
    c.accent = accent.isValid() ? accent : AppPalette::color(PaletteColor::accentBlue, isDark);
    return c;
}

namespace BashCommandText {

AttributedText attributed(const BashHeaderLine &line, bool isError, const QFont &font, const BashTextColors &colors)
{
    AttributedText out;
    const QString command = HiddenMarks::revealed(line.command);
    const qsizetype space = command.indexOf(u' ');
    const QString head = space < 0 ? command : command.left(space);
    // The separating space is left out of both parts and put back with the tail: "git push"
    // becomes "git" in bold and " push" in the plain font. With an empty tail no space is added.
    const QString tail = space < 0 ? QString() : command.mid(space + 1);
    out.append(head, attributes(bold(font), isError ? colors.red : colors.label));
    if (!tail.isEmpty())
        out.append(u' ' + tail, attributes(font, isError ? colors.red : colors.secondary));
    if (line.folder)
        out.append(QStringLiteral(" · ") + HiddenMarks::isolatedName(*line.folder),
            attributes(font, faded(colors.secondary, 0.6)));
    return out;
}

AttributedText commandLine(const QString &subCommand, const QFont &font, const BashTextColors &colors)
{
    static ContentCache<QString, HighlightedLine> lineCache;
    // Hidden marks are revealed before the lookup, so the cache key is exactly the text that gets
    // highlighted.
    const QString shown = HiddenMarks::revealed(subCommand);
    const HighlightedLine line = lineCache.value(shown, [&] { return highlightUncached(shown); });
    AttributedText out = line.highlight.attributed();
    const QColor label = colors.label;
    // The font goes on the whole line, but the label colour only where the highlighter set no
    // colour.
    out.modify(0, out.length(), [&](TextAttributes &a) {
        a.font = font;
        if (!a.foreground)
            a.foreground = label;
    });
    // Has to follow the pass above, which sets the plain font everywhere and would undo the bold.
    if (line.boldLength > 0)
        out.modify(line.boldStart, line.boldLength, [&](TextAttributes &a) { a.font = bold(font); });
    return out;
}

AttributedText header(const BashHeaderLine &line, bool isError, const QFont &font, const BashTextColors &colors)
{
    AttributedText out(
        QStringLiteral("$ "), attributes(bold(font, QFont::DemiBold), isError ? colors.red : colors.label));
    out.append(attributed(line, isError, font, colors));
    return out;
}

AttributedText commandBlock(const QStringList &subCommands, const QFont &font, const QColor &prompt, double indent,
    const BashTextColors &colors, double spacing)
{
    AttributedText out;
    ParagraphStyle style;
    style.headIndent = indent;
    ParagraphStyle spaced = style;
    spaced.spacingAfter = spacing;
    for (qsizetype i = 0; i < subCommands.size(); ++i) {
        // Marks where this paragraph begins. For "cd src" and "make" the first covers 9 characters
        // from 0, with prompt and line break, and the second covers 6 from 9.
        const int start = out.length();
        out.append(QStringLiteral("$ "), attributes(font, prompt));
        out.append(commandLine(subCommands.at(i), font, colors));
        const bool last = i + 1 == subCommands.size();
        if (!last)
            out.append(QStringLiteral("\n"), attributes(font, colors.label));
        // The last paragraph gets no spacing after it, so the text doesn't end in an empty gap.
        out.setParagraphStyle(start, out.length() - start, last || spacing <= 0 ? style : spaced);
    }
    return out;
}

AttributedText elided(const AttributedText &text, const QFont &font, double width)
{
    // Eliding shapes the whole line: a row shown again asks for the same line at the same width.
    static ContentCache<QString, QString> shownLines;
    // The separator character keeps font, width and text from running together into the key of
    // another request.
    const QString key = font.key() + u'\x1f' + QString::number(width) + u'\x1f' + text.text();
    const QString shown
        = shownLines.value(key, [&] { return QFontMetricsF(font).elidedText(text.text(), Qt::ElideRight, width); });
    // Nothing was cut, so the original goes back with all its attributes.
    if (shown == text.text())
        return text;
    // The cached string is plain, so the cut is repeated on the styled text. "git com…" has 8
    // characters, so 7 are kept and the "…" takes the look of the last of them. If nothing is
    // kept, it takes the look of the first character.
    const int keep = std::max(0, int(shown.size()) - 1);
    AttributedText out = text.mid(0, keep);
    out.append(QStringLiteral("…"), text.attributesAt(std::max(0, keep - 1)));
    return out;
}

quint64 highlightCount()
{
    return g_highlighted.load();
}

} // namespace BashCommandText

} // namespace halvery
