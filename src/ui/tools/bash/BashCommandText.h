#pragma once

// The texts of a Bash call's header and command lines, shared by the painted Bash views
// and the native Bash cell so both show the same text:
//  - the header: the command's first word bold, the rest in the secondary colour (both red
//    on error), then " · " and the folder at 0.6 of the secondary colour;
//  - one subcommand: highlighted as Bash, its first word bold. The highlighting is cached
//    per subcommand (colours of the fixed syntax palette); fonts and the label colour are
//    applied when the text is built.
// Safe on any thread.

#include "ui/markdown/AttributedText.h"
#include "ui/tools/BashToolText.h"

#include <QtCore/QStringList>

namespace halvery {

// The colours of the Bash texts, resolved for one appearance.
struct BashTextColors
{
    QColor label;
    QColor secondary;
    QColor tertiary;
    QColor red;
    QColor errorText;
    QColor accent;
    [[nodiscard]] static BashTextColors make(bool isDark, const QColor &accent);
};

namespace BashCommandText {

[[nodiscard]] AttributedText attributed(
    const BashHeaderLine &line, bool isError, const QFont &font, const BashTextColors &colors);

// One subcommand, highlighted, its first word bold, in `font` and the label colour where
// the highlighter sets none.
[[nodiscard]] AttributedText commandLine(const QString &subCommand, const QFont &font, const BashTextColors &colors);

// "$ " (semibold, red on error) and the header text: the cell's header label.
[[nodiscard]] AttributedText header(
    const BashHeaderLine &line, bool isError, const QFont &font, const BashTextColors &colors);

// The subcommands one per line, each after a "$ " prompt in `prompt`; wrapped lines of a
// subcommand start at `indent`; `spacing` points between subcommands.
[[nodiscard]] AttributedText commandBlock(const QStringList &subCommands, const QFont &font, const QColor &prompt,
    double indent, const BashTextColors &colors, double spacing = 0);

// The text cut at the tail with "…" to fit `width` in `font` (its look kept), or the text.
[[nodiscard]] AttributedText elided(const AttributedText &text, const QFont &font, double width);

// How many subcommand lines were highlighted rather than found in the cache (for tests).
[[nodiscard]] quint64 highlightCount();

} // namespace BashCommandText

} // namespace halvery
