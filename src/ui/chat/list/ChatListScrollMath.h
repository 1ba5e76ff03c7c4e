#pragma once

// Turns a scroll request into an offset (a value for visibleMinY), clamped
// to the content.

#include "ui/chat/list/ChatListScrollTarget.h"
#include "ui/chat/list/ChatScroll.h"

#include <functional>
#include <optional>

namespace halvery {

struct ChatListEntry;

struct ChatListScrollMath
{
    ChatListScrollMath() = delete;

    struct Resolution
    {
        double offset = 0;
        // A find anchor whose offset inside its row is not known yet.
        std::optional<QString> waitingAnchor;
        bool operator==(const Resolution &) const = default;
    };

    using RowFrameLookup = std::function<std::optional<ChatVisibleRow>(const QString &rowID)>;

    [[nodiscard]] static std::optional<Resolution> resolve(const ChatListScrollTarget &target,
        const ChatScroll::Geometry &geometry, const QList<ChatListEntry> &entries, const RowFrameLookup &rowFrame,
        const QHash<QString, ChatInnerOffsets> &anchorOffsets);

    // The row entry holding the chat item a "find-c:" anchor names, trying
    // the id cut at each ":" from the end.
    [[nodiscard]] static std::optional<QString> rowID(const QString &findAnchor, const QList<ChatListEntry> &entries);
};

} // namespace halvery
