#pragma once

// The plain texts copied from a tool call: its command (Bash) or input, its output
// without terminal escape codes, both together, or a Markdown report of the call. Every
// copy action goes through text(), so a text is the same wherever it is copied from.
// Built on demand; nothing is stored.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <optional>

namespace halvery {

struct ChatItem;
struct ToolCall;

namespace ToolCallCopy {

enum class Kind { command, output, commandAndOutput, fullDetails };

[[nodiscard]] const QList<Kind> &allKinds();
[[nodiscard]] QString rawValue(Kind kind); // "command", "output", "command-and-output", "full-details"
[[nodiscard]] std::optional<Kind> kindFromRawValue(const QString &raw);

// The text of a kind for the item's call; empty when the item has no tool call. `chat`
// holds the items among which the call's parent agent call is looked up; `timeZone`
// places the start time.
[[nodiscard]] QString text(Kind kind, const ChatItem &item, const QList<ChatItem> &chat, const QString &sessionTitle,
    const QString &sessionID, const QTimeZone &timeZone);

// "$ command" (Bash) or the tool name over the input, then the output.
[[nodiscard]] QString commandAndOutputText(const ToolCall &call, const QString &summary);
[[nodiscard]] QString fullDetailsText(const ToolCall &call, const ChatItem &item, const QList<ChatItem> &chat,
    const QString &sessionTitle, const QString &sessionID, const QTimeZone &timeZone);
// "[Cut at 12,345 characters]", or with a path "[Cut at 12,345 characters. Full output: /p]".
[[nodiscard]] QString cutLine(qint64 cutAt, const QString &label, const std::optional<QString> &path);
// The text without terminal escape sequences (window titles, links, colours, cursor
// movement) and without colour codes whose escape character was lost ("[0m").
[[nodiscard]] QString stripANSI(const QString &text);

// Parts of the report.
[[nodiscard]] QString runner(const ChatItem &item, const QList<ChatItem> &chat);
[[nodiscard]] QString startedText(double atMs, const QTimeZone &timeZone);
[[nodiscard]] QString durationText(double milliseconds);
[[nodiscard]] std::optional<QString> resultText(const ToolCall &call);
[[nodiscard]] int longestBacktickRun(const QString &text);
[[nodiscard]] QString fence(const QString &text, const QString &language);

} // namespace ToolCallCopy

} // namespace halvery
