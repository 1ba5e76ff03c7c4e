#pragma once

// What the chat list coordinator needs of the list that shows the entries,
// without knowing its widget type. Both are implemented by the table list;
// tests use a scripted fake.

#include "ui/chat/list/ChatListAnchor.h"
#include "ui/chat/list/ChatListDiff.h"
#include "ui/chat/list/ChatListEntry.h"
#include "ui/chat/list/ChatListScrollTarget.h"
#include "ui/chat/list/ChatScroll.h"

namespace halvery {

class ChatListPlatformList
{
public:
    virtual ~ChatListPlatformList() = default;

    // Shows exactly `entries`, changed from the previous ones by `diff`.
    // Geometry changes during the change are reported once, after it.
    virtual void apply(const QList<ChatListEntry> &entries, const ChatListDiff &diff) = 0;
    // Re-reads the heights of these rows and re-tiles them now.
    virtual void heightsChanged(const QStringList &rowIDs) = 0;
    // Sets the scroll position now; an unresolvable target changes nothing.
    virtual void scroll(const ChatListScrollTarget &target) = 0;

    [[nodiscard]] virtual QString sessionID() const = 0;
    [[nodiscard]] virtual ChatScroll::Geometry geometry() const = 0;
    // Every row intersecting the visible area, top to bottom.
    [[nodiscard]] virtual QList<ChatVisibleRow> visibleRows() const = 0;
    [[nodiscard]] virtual std::optional<ChatVisibleRow> frame(const QString &rowID) const = 0;
};

// Inner anchors (find anchors) a row's cell reported.
class ChatListInnerAnchors
{
public:
    virtual ~ChatListInnerAnchors() = default;
    [[nodiscard]] virtual ChatInnerOffsets anchorOffsets(const QString &rowID) const = 0;
};

} // namespace halvery
