#pragma once

// What the single-item row cells (prompt bubble, reply, notice) share: the item an entry
// shows, the find keys, the caption under a row, and Markdown set up for a chat text.

#include "ui/chat/TurnCostCaption.h"
#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/chat/list/ChatListEntry.h"

#include <optional>

namespace halvery {

class ChatMarkdownElement;

namespace ChatRowParts {

// The item of a single-item row or of a queued prompt; none for other entries.
[[nodiscard]] const ChatItem *item(const ChatListEntry &entry);
// The row's context, when the entry is a grouped row.
[[nodiscard]] std::optional<ChatRowContext> context(const ChatListEntry &entry);
// "c:" + id: the key of the item's find matches; its anchor is "find-" + that key.
[[nodiscard]] QString findKey(const QString &itemID);
[[nodiscard]] QString findAnchor(const QString &itemID);

// The caption under a prompt or reply: the turn line when the row closes a turn, else its
// cost; none when the row shows neither.
[[nodiscard]] std::optional<TurnCostCaption> caption(const ChatRowCost &cost, const QString &sessionID);

// Renders `markdown` with the chat look into `element`, with the find matches of `itemID`.
void setMarkdown(ChatMarkdownElement &element, const QString &markdown, const QString &itemID,
    const ChatCellEnvironment &environment);

// Body size (13 at the standard text size) over 13: lengths that follow the text size.
[[nodiscard]] double textScale(const ChatCellEnvironment &environment);

// The accent, falling back to the palette's blue.
[[nodiscard]] QColor accent(const ChatCellEnvironment &environment);

} // namespace ChatRowParts

} // namespace halvery
