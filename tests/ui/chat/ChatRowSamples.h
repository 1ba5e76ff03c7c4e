/*
 * Builds chat items and wraps them in row models, so that tests state only the values they care
 * about. The tool builder starts from the plain item, and the row builders take finished items.
 */
#pragma once

// Small chat items and rows for the chat row tests.

#include "store/session/SessionStateTypes.h"

namespace halvery::test {

inline ChatItem chatItem(const QString &id, ChatItemKind kind, double at = 1'700'000'000'000.0, QString text = {})
{
    ChatItem item;
    item.id = id;
    item.kind = kind;
    item.at = at;
    item.text = std::move(text);
    return item;
}

// A nullopt result leaves the call without one. The id "a" with the default name gives the text
// "Bash: run" and the use id "use-a".
inline ChatItem toolItem(const QString &id, std::optional<QString> result, double at = 1'700'000'000'000.0,
    const QString &name = QStringLiteral("Bash"))
{
    ChatItem item = chatItem(id, ChatItemKind::tool, at, name + QStringLiteral(": run"));
    ToolCall call;
    call.useId = QStringLiteral("use-") + id;
    call.name = name;
    call.input = QStringLiteral("{}");
    call.result = std::move(result);
    item.tool = call;
    return item;
}

inline TurnCost dollars(double total, std::optional<qint64> inputTokens = std::nullopt)
{
    TurnCost cost;
    cost.totalUsd = total;
    cost.inputTokens = inputTokens;
    return cost;
}

// The row takes over its item's id; a tool run holds several items and so needs an id of its own.
inline ChatRowModel itemRow(const ChatItem &item)
{
    return ChatRowModel { ChatRowModel::Kind::item, item.id, { item }, {} };
}

inline ChatRowModel runRow(const QString &id, QList<ChatItem> items)
{
    return ChatRowModel { ChatRowModel::Kind::toolRun, id, std::move(items), {} };
}

inline ChatRowModel subagentRow(const ChatItem &item)
{
    return ChatRowModel { ChatRowModel::Kind::subagentRun, item.id, { item }, {} };
}

} // namespace halvery::test
