#pragma once

// The prompt the composer shows, dimmed, while the draft is empty: the send
// not yet echoed, else the newest own prompt of the chat (with the size of
// the server's queue when it waits there), else the newest earlier prompt.

#include "net/text/MarkedText.h"
#include "store/session/SessionStateTypes.h"

#include <QtCore/QStringList>

#include <optional>

namespace halvery {

struct LastSentPreview
{
    // Trimmed, with its hidden characters as marks (a prompt of the chat
    // may come from elsewhere).
    MarkedText text;
    // ms since 1970; absent for prompts known only from older pages.
    std::optional<double> sentAt;
    // 0 unless the prompt waits in the server's queue.
    qint64 queuedCount = 0;
    // Sent, not echoed yet.
    bool isSending = false;

    bool operator==(const LastSentPreview &) const = default;

    static constexpr qint64 kCollapsedRows = 3;
    static constexpr qint64 kCharactersPerRow = 90;

    [[nodiscard]] static std::optional<LastSentPreview> latest(
        const QList<ChatItem> &chat, const QStringList &earlier, const std::optional<PendingSendPreview> &pending);
    // More than three rows of 90 characters as shown (each line at least one row).
    [[nodiscard]] bool isCut() const;
    [[nodiscard]] bool isQueued() const { return queuedCount >= 1; }
};

} // namespace halvery
