#pragma once

// The tool row of the chat: one tool call as a card whose header names the call and
// whose opened details show its input and result. This header holds the row's shared
// helpers, which need nothing of a row and are used by other views and by the copy texts.

#include <QtCore/QString>

#include <optional>

namespace halvery {

struct ChatItem;
struct ToolCall;

struct ToolRow
{
    // The prompt a "Task" or "Agent" call hands to its subagent, unchanged (not trimmed);
    // none for other tools, without a prompt or when the prompt is only white space.
    [[nodiscard]] static std::optional<QString> agentPrompt(const ToolCall &call);

    // The item's cost ("<$0.01" below half a cent, else "$%.2f"): its costUsd, or without
    // one its subagent run's total; none when that is absent or not above 0.
    [[nodiscard]] static std::optional<QString> costText(const ChatItem &item);
};

} // namespace halvery
