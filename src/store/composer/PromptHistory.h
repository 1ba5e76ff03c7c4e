#pragma once

// The session's earlier prompts, newest first, for recall with the arrow
// keys, and which entry the next step back shows. Pure functions.

#include "wire/chat/ChatItem.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <optional>

namespace halvery::PromptHistory {

// The user's own prompts of the chat (newest first), then the earlier prompts
// (given oldest first, taken newest first), each trimmed; empty texts and a
// text equal to the entry just before it are left out. Prompts the user did
// not write here are not history: a subagent's prompts (they carry a parent
// tool call), removed items and prompts still waiting in the queue (taking
// them back brings them) are skipped.
[[nodiscard]] QStringList prompts(const QList<ChatItem> &chat, const QStringList &earlier);

// The position of the next older entry: 0 when browsing starts (no current
// position, one outside the list, or a draft changed since the entry was
// shown), else current + 1; none when that lies outside the list.
[[nodiscard]] std::optional<qint64> olderIndex(
    std::optional<qint64> current, const QString &draft, const QStringList &prompts);

} // namespace halvery::PromptHistory
