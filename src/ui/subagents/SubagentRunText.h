#pragma once

// Texts of subagent runs shown in the chat and the run panel.

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {
struct ChatItem;
}

namespace halvery::SubagentRunText {

// The run's summary text, trimmed of surrounding white space and line
// feeds; none when absent or empty.
[[nodiscard]] std::optional<QString> summary(const ChatItem &item);

// The "prompt" string of an agent call's JSON input; none when the input is not a JSON
// object or has no string "prompt".
[[nodiscard]] std::optional<QString> prompt(const QString &input);

// The run's final report: its tool call's result trimmed of surrounding white space;
// none without a tool call or result, or when the trimmed result is empty.
[[nodiscard]] std::optional<QString> report(const ChatItem &item);

// The steps a run shows: without the last one when it is a reply whose trimmed,
// non-empty text the report already contains.
[[nodiscard]] QList<ChatItem> shownChildren(const QList<ChatItem> &steps, const std::optional<QString> &report);

} // namespace halvery::SubagentRunText
