#include "ui/tools/ToolRow.h"

#include "ui/subagents/SubagentRunText.h"
#include "wire/chat/ChatItem.h"

namespace halvery {

std::optional<QString> ToolRow::agentPrompt(const ToolCall &call)
{
    if (call.name != QLatin1String("Task") && call.name != QLatin1String("Agent"))
        return std::nullopt;
    std::optional<QString> prompt = SubagentRunText::prompt(call.input);
    if (!prompt || prompt->trimmed().isEmpty())
        return std::nullopt;
    return prompt;
}

std::optional<QString> ToolRow::costText(const ChatItem &item)
{
    std::optional<double> amount = item.costUsd;
    if (!amount && item.subagent)
        amount = item.subagent->totalUsd;
    if (!amount || !(*amount > 0))
        return std::nullopt;
    if (*amount < 0.005)
        return QStringLiteral("<$0.01");
    return QString::asprintf("$%.2f", *amount);
}

} // namespace halvery
