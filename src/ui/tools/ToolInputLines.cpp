/*
 * Builds the coloured text of a tool call's input: text() walks the lines, has attributed() make
 * each one, and joins them with line feeds that stand only between lines.
 */
#include "ui/tools/ToolInputLines.h"

#include "net/text/HiddenMarks.h"

namespace halvery::ToolInputLines {

namespace {
TextAttributes attributes(const QFont &font, const QColor &color)
{
    TextAttributes a;
    a.font = font;
    a.foreground = color;
    return a;
}
} // namespace

AttributedText attributed(
    const ToolResultText::InputLine &line, const QFont &font, const QColor &keyColor, const QColor &valueColor)
{
    // The agent's words: each character that would make them read otherwise
    // shows as a mark.
    AttributedText text(HiddenMarks::revealed(line.key) + QStringLiteral(": "), attributes(font, keyColor));
    // Key and value pass through revealed() separately, so the ": " between them is this
    // function's own.
    text.append(HiddenMarks::revealed(line.value), attributes(font, valueColor));
    return text;
}

AttributedText text(
    const QList<ToolResultText::InputLine> &lines, const QFont &font, const QColor &keyColor, const QColor &valueColor)
{
    // An empty list gives an empty text, without a line feed.
    AttributedText all;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            all.append(QStringLiteral("\n"), attributes(font, valueColor));
        all.append(attributed(lines[i], font, keyColor, valueColor));
    }
    return all;
}

} // namespace halvery::ToolInputLines
