/*
 * Builds wire records with fixed default values, so a test sets just the fields it is about. The
 * helpers stack: person and toolCall start from item, and withCost takes a finished item by value
 * and returns the copy with a cost.
 */
#pragma once

// Sample records for the store tests.

#include "wire/chat/ChatItem.h"
#include "wire/session/SessionInfo.h"

namespace halvery::test {

inline SessionInfo sampleInfo(const QString &id, double updatedAt = 1'700'000'000'000.0)
{
    SessionInfo info;
    info.id = id;
    info.sessionId = QStringLiteral("agent-") + id;
    info.cwd = QStringLiteral("/home/u/proj");
    info.title = QStringLiteral("Session ") + id;
    info.status = SessionStatus::idle;
    info.model = QStringLiteral("opus");
    info.permissionMode = PermissionMode::default_;
    // Both times move together: createdAt lies five seconds before the updatedAt passed in.
    info.createdAt = updatedAt - 5000;
    info.updatedAt = updatedAt;
    info.effort = EffortLevel::high;
    info.costUsd = 0.25;
    return info;
}

inline ChatItem item(const QString &id, ChatItemKind kind = ChatItemKind::claude, double at = 1'700'000'000'000.0)
{
    ChatItem i;
    i.id = id;
    i.at = at;
    i.kind = kind;
    i.text = QStringLiteral("text of ") + id;
    return i;
}

inline ChatItem person(const QString &id)
{
    return item(id, ChatItemKind::person);
}

inline ChatItem withCost(ChatItem i)
{
    // The first figure is the sum of the next three: 0.1 + 0.1 + 0.3 = 0.5.
    i.cost = TurnCost { 0.5, 0.1, 0.1, 0.3, 10, 20, std::nullopt, std::nullopt };
    return i;
}

inline ChatItem toolCall(const QString &id, const QString &useId, std::optional<QString> result = std::nullopt)
{
    ChatItem i = item(id, ChatItemKind::tool);
    ToolCall call;
    call.useId = useId;
    call.name = QStringLiteral("Bash");
    call.result = std::move(result);
    i.tool = call;
    return i;
}

} // namespace halvery::test
