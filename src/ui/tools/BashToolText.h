#pragma once

// Text functions behind the display of a Bash tool call: the command it ran, its one-line
// header with a leading `cd` folded into a folder label, the command split into the
// subcommands shown one per line, the terminal colours of its output, the background
// tests, capping a text to a number of lines and the leading exit-code line of its
// output. Pure apart from three shared caches (split, exit code, colours); safe on any
// thread.
//
// Text positions count user-perceived characters: a CR LF pair is one line break.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>

namespace halvery {

struct ChatItem;
class AttributedText;

// The header of a Bash call: its command line and the folder a leading `cd` changes into
// (as shown: home shortened to "~", relative to the session folder), if any.
struct BashHeaderLine
{
    QString command;
    std::optional<QString> folder;
    bool operator==(const BashHeaderLine &) const = default;
};

namespace BashToolText {

// The first non-empty line, trimmed of spaces and tabs; above 60 characters its first 57
// and "...".
[[nodiscard]] QString headerCommand(const QString &command);

// The header of a command. A whole command of the form `cd <folder> && rest` (or `;`)
// gives the folder and the header of the rest; the folder is dropped when it is the
// session folder and made relative when inside it. "cd -", an empty folder and any other
// shape give the plain first line.
[[nodiscard]] BashHeaderLine headerLine(const QString &command, const std::optional<QString> &sessionFolder);

// The subcommands, split at "&&" and "; " outside quotes, parentheses and braces; each part
// keeps its separator ("cd app &&", "make ;"). Pipes, "||", "&" and line breaks never
// split; a backslash line continuation becomes one space. Cached per command.
[[nodiscard]] QStringList splitCommands(const QString &command);

// Terminal output with its SGR colour codes applied and removed, as styled runs. A run's
// colour is an SGR foreground code (30-37, 90-97) or none; dim runs are drawn at 0.6 of
// their colour (or of the primary text colour). The runs hold no resolved colour, so an
// appearance switch never shows stale colours. Cached per output.
struct AnsiRun
{
    int start = 0;
    int length = 0;
    int colorCode = 0; // 0: the view's own colour
    bool bold = false;
    bool dim = false;
    bool operator==(const AnsiRun &) const = default;
};
// The colour, bold and dim flags the SGR codes read so far leave in force.
struct AnsiStyle
{
    int colorCode = 0;
    bool bold = false;
    bool dim = false;
    bool operator==(const AnsiStyle &) const = default;
};
struct AnsiText
{
    QString text;
    QList<AnsiRun> runs; // in order, covering the text
    AnsiStyle end; // in force after the output, for the output that continues it
    bool operator==(const AnsiText &) const = default;
};
// `start` is the style in force before the output: what an earlier part of the same
// output left open (only outputs starting from the plain style are cached).
[[nodiscard]] AnsiText ansiRuns(const QString &output, const AnsiStyle &start = {});
// The same, never cached: for a caller that holds what it makes (a followed script's
// pieces, each made once), where the shared memo would only hash and copy every text and,
// filling up, drop everything the others had stored.
[[nodiscard]] AnsiText ansiRunsOnce(const QString &output, const AnsiStyle &start = {});
// The styled output with each character that would make it read otherwise as
// a mark, its runs moved onto what shows (the escapes are read before: only
// what is left of them, an escape that sets no colour, shows).
[[nodiscard]] AnsiText revealed(const AnsiText &styled);

// The colours a styled output is drawn with.
struct AnsiPaint
{
    QFont font;
    QColor defaultColor; // runs without a colour of their own
    QColor primary; // what a dim run without a colour dims
};
// The output as attributed text: every run in `font` (its bold variant for bold runs) and
// its colour resolved now.
[[nodiscard]] AttributedText ansiAttributed(const QString &output, const AnsiPaint &paint);
[[nodiscard]] AttributedText ansiAttributed(const AnsiText &styled, const AnsiPaint &paint);

// The "command" string of the JSON input when present and not empty; otherwise the
// summary without a leading "Bash: ".
[[nodiscard]] QString command(const QString &input, const QString &summary);

// The input is a JSON object whose "run_in_background" is true (or the number 1).
[[nodiscard]] bool asksForBackground(const QString &input);

// The call has a result and a background script run although its input did not ask for
// the background: it was moved there while it ran.
[[nodiscard]] bool isMovedToBackground(const ChatItem &item);

struct VisibleLines
{
    QString text;
    qsizetype hidden = 0;
    bool operator==(const VisibleLines &) const = default;
};
// The first `limit` lines and the number of lines left out, when the text has more lines;
// otherwise the whole text and 0. Empty lines count (a final line feed makes a last empty
// line); a CR LF pair is one line break and its CR is not part of the text given back.
[[nodiscard]] VisibleLines visibleLines(const QString &text, qsizetype limit);

struct ExitCode
{
    std::optional<qint64> code;
    QString output;
    bool operator==(const ExitCode &) const = default;
};
// An output whose first line is "Exit code " and a whole number (spaces and tabs around it
// allowed) gives that number and the text after the first line; anything else no code and
// the whole text. Cached per output text.
[[nodiscard]] ExitCode exitCode(const QString &output);

} // namespace BashToolText

} // namespace halvery
