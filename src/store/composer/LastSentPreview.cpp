/*
 * Chooses which sent message to preview, trying the pending send, then the chat, then the earlier
 * texts, and estimates whether it overflows the collapsed rows. Blank texts in the chat and
 * earlier list are passed over.
 */
#include "store/composer/LastSentPreview.h"

#include "store/composer/DraftCharacters.h"

namespace halvery {

std::optional<LastSentPreview> LastSentPreview::latest(
    const QList<ChatItem> &chat, const QStringList &earlier, const std::optional<PendingSendPreview> &pending)
{
    // The pending text wins only while the chat's newest person ID is still the one noted at
    // sending; once that changes, the chat decides.
    if (pending && PendingSendPreview::newestPersonID(chat) == pending->newestPersonIDAtSend)
        return LastSentPreview { MarkedText::prose(pending->text.trimmed()), pending->sentAt, 0, true };

    std::optional<LastSentPreview> candidate;
    qint64 queued = 0;
    for (const ChatItem &item : chat) {
        if (item.kind != ChatItemKind::person || item.parentToolUseId || item.removed.value_or(false))
            continue;
        const bool isQueued = item.queued.value_or(false);
        // Counted before the blank check, so a queued message without text still adds to the
        // total.
        if (isQueued)
            ++queued;
        const QString text = item.text.trimmed();
        if (!text.isEmpty())
            candidate = LastSentPreview { MarkedText::prose(text), item.at, isQueued ? 1 : 0, false };
    }
    // The 1 set in the loop only marks a queued candidate; the full total replaces it here. A
    // candidate that is not queued keeps 0.
    if (candidate) {
        if (candidate->queuedCount > 0)
            candidate->queuedCount = queued;
        return candidate;
    }
    for (auto it = earlier.crbegin(); it != earlier.crend(); ++it) {
        const QString text = it->trimmed();
        if (!text.isEmpty())
            return LastSentPreview { MarkedText::prose(text), std::nullopt, 0, false };
    }
    return std::nullopt;
}

bool LastSentPreview::isCut() const
{
    qint64 rows = 0;
    for (const QStringView line : QStringView(text.shown()).split(u'\n')) {
        const qint64 characters = DraftCharacters::countOf(line.toString());
        // Rounds up, and an empty line still takes one row.
        rows += std::max<qint64>(1, (characters + kCharactersPerRow - 1) / kCharactersPerRow);
        if (rows > kCollapsedRows)
            return true;
    }
    return false;
}

} // namespace halvery
