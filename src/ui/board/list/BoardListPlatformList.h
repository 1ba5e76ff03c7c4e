#pragma once

// What the board list coordinator needs of the table that shows the entries,
// without knowing its widget type. The table list implements both; tests use
// a scripted fake.

#include "store/board/BoardListEntry.h"
#include "ui/board/list/BoardListScrollTarget.h"
#include "ui/chat/list/ChatListAnchor.h"
#include "ui/chat/list/ChatListDiff.h"
#include "ui/chat/list/ChatScroll.h"

#include <QtCore/QSet>

#include <optional>

namespace halvery {

class BoardListPlatformList
{
public:
    virtual ~BoardListPlatformList() = default;

    // Shows exactly `entries`, changed from the shown ones by `diff` (removed,
    // then inserted, then reloaded in place; or everything with reloadsAll).
    virtual void apply(const QList<BoardListEntry> &entries, const ChatListDiff &diff) = 0;
    // Ignored while the list has no entries; an unknown row or anchor row
    // leaves the offset as it is.
    virtual void scroll(const BoardListScrollTarget &target) = 0;
    [[nodiscard]] virtual std::optional<ChatVisibleRow> frame(const QString &rowID) const = 0;
    [[nodiscard]] virtual ChatScroll::Geometry geometry() const = 0;
    // Rows intersecting the viewport, top to bottom.
    [[nodiscard]] virtual QList<ChatVisibleRow> visibleRows() const = 0;
    // Rows whose cells exist now (prepared or visible).
    [[nodiscard]] virtual QSet<QString> liveRowIDs() const = 0;
    // Re-measures these rows; unknown ids are ignored.
    virtual void heightsChanged(const QStringList &rowIDs) = 0;
};

// Find anchors the cells reported, and rows by index.
class BoardListFindAnchors
{
public:
    virtual ~BoardListFindAnchors() = default;
    // The offset of `anchor` inside the row, as its cell last reported it.
    [[nodiscard]] virtual std::optional<double> findAnchorOffset(const QString &rowID, const QString &anchor) const = 0;
    [[nodiscard]] virtual std::optional<qsizetype> rowIndex(const QString &rowID) const = 0;
    [[nodiscard]] virtual std::optional<ChatVisibleRow> frame(qsizetype index) const = 0;
};

} // namespace halvery
