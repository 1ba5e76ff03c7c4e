#pragma once

// Offsets of the find anchors that cells report, per row.

#include "ui/chat/list/ChatListAnchor.h"

#include <functional>
#include <optional>

namespace halvery {

struct ChatFindAnchorOffsets
{
    QHash<QString, ChatInnerOffsets> byRow;
    // A find anchor scrolled to before its offset was known.
    std::optional<QString> waitingAnchor;

    bool operator==(const ChatFindAnchorOffsets &) const = default;

    // Drops the rows whose id fails `keep`.
    void keepRows(const std::function<bool(const QString &rowID)> &keep);
};

} // namespace halvery
