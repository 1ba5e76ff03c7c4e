#pragma once

// The tool row of the chat: one tool call as a card whose header names the call and
// whose opened details show its input and result. This header holds the row's shared
// helpers, which need nothing of a row and are used by other views and by the copy texts.

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

struct ChatItem;
struct ToolCall;

struct ToolRow
{
    // One header line for a call on a board file, listed in the opened card of a line of
    // board writes.
    struct BoardCallHeader
    {
        QString itemID;
        QString toolName;
        QString symbolName;
        bool operator==(const BoardCallHeader &) const = default;
    };

    // The symbol of a call: the warning triangle for a failed call, else by tool name
    // (compared exactly): terminal, document, magnifier, two people, or a wrench.
    [[nodiscard]] static QString symbolName(const std::optional<QString> &toolName, bool isError);

    // One header per call when the first call wrote a board file; empty otherwise.
    [[nodiscard]] static QList<BoardCallHeader> boardCallHeaders(const QList<ChatItem> &calls);

    // Whether a summary names a file of the agent's board state folder.
    [[nodiscard]] static bool isBoardWrite(const QString &summary);

    // The prompt a "Task" or "Agent" call hands to its subagent, unchanged (not trimmed);
    // none for other tools, without a prompt or when the prompt is only white space.
    [[nodiscard]] static std::optional<QString> agentPrompt(const ToolCall &call);

    // The item's cost ("<$0.01" below half a cent, else "$%.2f"): its costUsd, or without
    // one its subagent run's total; none when that is absent or not above 0.
    [[nodiscard]] static std::optional<QString> costText(const ChatItem &item);
};

} // namespace halvery
