#pragma once

// Text functions behind the display of a Bash tool call: the command it ran, the
// background tests, capping a text to a number of lines and the leading exit-code line
// of its output. Pure apart from the exit-code cache; safe on any thread.

#include <QtCore/QString>

#include <optional>

namespace halvery {

struct ChatItem;

namespace BashToolText {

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
