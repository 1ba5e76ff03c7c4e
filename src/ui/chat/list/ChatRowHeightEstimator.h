#pragma once

// A cheap arithmetic estimate of a chat row's height from its texts,
// expansion and footers, for rows never laid out. No text layout, no font
// metrics: one pass over the texts.

#include <QtCore/QString>

namespace halvery {

struct ChatItem;
struct ChatListEntry;
struct ChatRowContext;

struct ChatRowHeightEstimator
{
    ChatRowHeightEstimator() = delete;

    // A body size that is not positive or not finite estimates as 13.
    [[nodiscard]] static double estimate(const ChatListEntry &entry, double width, double bodySize);

    // Wrapped lines of a text at `charactersPerLine` (at least 1), counting
    // Unicode scalars; every line-feed piece is at least one line.
    [[nodiscard]] static qint64 textLines(const QString &text, qint64 charactersPerLine);
    [[nodiscard]] static qint64 newlineCount(const QString &text);
    [[nodiscard]] static double bubbleHeight(const QString &text, double width, double bodySize);
};

} // namespace halvery
