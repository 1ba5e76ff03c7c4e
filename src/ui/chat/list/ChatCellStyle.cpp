/*
 * Derives the fonts, colors, Markdown theme and plain styled text of chat cells, and cuts long
 * texts to their first lines. The environment's typography and dark flag are the only inputs taken
 * from it, so equal values give the same look.
 */
#include "ui/chat/list/ChatCellStyle.h"

namespace halvery::ChatCellStyle {

QFont font(const ChatCellEnvironment &environment, TextStyle style, std::optional<FontWeight> weight)
{
    return environment.typography.font(style, weight);
}

QFont codeFont(const ChatCellEnvironment &environment, TextStyle style)
{
    // Takes its size from the text style, so code scales along with the text around it.
    return AppTypography::codePlatformFont(
        environment.typography.codeFamily, environment.typography.pointSize(style), FontWeight::regular);
}

QColor color(const ChatCellEnvironment &environment, SystemColor which)
{
    return AppPalette::system(which, environment.isDark);
}

QColor color(const ChatCellEnvironment &environment, PaletteColor which)
{
    return AppPalette::color(which, environment.isDark);
}

MarkdownColors markdownColors(const ChatCellEnvironment &environment)
{
    return environment.isDark ? MarkdownColors::dark() : MarkdownColors::light();
}

ChatMarkdownTheme markdownTheme(const ChatCellEnvironment &environment)
{
    ChatMarkdownTheme theme;
    theme.baseFont = font(environment, TextStyle::body);
    theme.codeFamily = environment.typography.codeFamily;
    theme.colors = markdownColors(environment);
    return theme;
}

AttributedTextPtr plain(const QString &text, const QFont &font, const QColor &color)
{
    TextAttributes attributes;
    attributes.font = font;
    attributes.foreground = color;
    return makeShared(AttributedText(text, attributes));
}

// Returns the kept text and the number of lines left out. With a limit of 2, "a\nb\nc\nd" gives
// "a\nb" and 2. Expects a limit of at least 1.
std::pair<QString, qsizetype> firstLines(const QString &text, qsizetype limit)
{
    qsizetype lines = 0;
    qsizetype at = 0;
    while (lines < limit) {
        const qsizetype next = text.indexOf(u'\n', at);
        if (next < 0)
            return { text, 0 };
        ++lines;
        at = next + 1;
    }
    // A line break at the very end starts no further line: "a\nb\n" with a limit of 2 comes back
    // whole, with 0 left out.
    if (at >= text.size())
        return { text, 0 };
    return { text.left(at - 1), text.mid(at).count(u'\n') + 1 };
}

} // namespace halvery::ChatCellStyle
