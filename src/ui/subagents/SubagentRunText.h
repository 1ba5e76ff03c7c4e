#pragma once

// Texts of subagent runs shown in the chat and the run panel.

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

} // namespace halvery::SubagentRunText
