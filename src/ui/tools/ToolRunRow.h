#pragma once

// A run of consecutive tool calls shown as one foldable card. This header holds the run's
// texts, which need nothing of a row: the server's one-line summary while it still fits,
// the tool names of the calls, and the counted header texts.

#include "net/text/MarkedText.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

struct ChatItem;

struct ToolRunRow
{
    // The run summary of the first shown (not hidden) item, while its call count equals
    // the number of shown items; none otherwise. Marked, as the row shows it.
    [[nodiscard]] static std::optional<MarkedText> summary(const QList<ChatItem> &items);

    // A call's tool name for the run header: the tool part of its display name, upper-cased
    // at the start for an MCP tool; "tool" when nothing is left.
    [[nodiscard]] static QString toolName(const ChatItem &item);

    // The distinct tool names of the shown items in order of first appearance: the first
    // `shown` joined by ", ", then " +" and the number of the others; each name marked
    // and kept to its own direction.
    [[nodiscard]] static MarkedText namesSummary(const QList<ChatItem> &items, qsizetype shown);

    // "1 tool call", else "<n> tool calls", counting shown items.
    [[nodiscard]] static QString countText(const QList<ChatItem> &items);
};

} // namespace halvery
