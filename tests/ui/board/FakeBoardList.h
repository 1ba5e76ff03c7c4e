/*
 * Holds entries, heights and an offset in plain members and works out every frame by adding up
 * heights from the top. Calls run both ways: a test scripts a resize, a scroll or new heights, the
 * coordinator answers by calling the list's overrides, and most of these report geometry straight
 * back into the coordinator before they return. A test builds the list on a coordinator, calls
 * attach, and later reads the recorded scrolls and diffs.
 */
#pragma once

// A scripted board list for coordinator tests: rows stacked by their heights
// (per row id, a default otherwise), a viewport of a given size, scroll
// targets resolved and clamped as the table list resolves them and recorded,
// and geometry reported as a real list does: after a per-row apply, after
// every scroll and after heights change (a full reload reports nothing).

#include "ui/board/list/BoardListCoordinator.h"
#include "ui/board/list/BoardListPlatformList.h"

#include <algorithm>

namespace halvery::test {

class FakeBoardList final : public BoardListPlatformList, public BoardListFindAnchors
{
public:
    // The coordinator is kept by reference and used again in the destructor, so it must outlive
    // the list.
    explicit FakeBoardList(BoardListCoordinator &coordinator, double containerHeight = 400, double width = 600)
        : m_coordinator(coordinator)
        , m_containerHeight(containerHeight)
        , m_width(width)
    {
    }
    ~FakeBoardList() override { m_coordinator.detach(this); }

    // Apart from the constructor, so a test can set heights and live rows before the coordinator
    // knows the list.
    void attach() { m_coordinator.attach(this); }

    // ------------------------------------------------------------ script
    QHash<QString, double> heights;
    double defaultHeight = 100;
    QHash<QString, QHash<QString, double>> anchors;
    QSet<QString> live;
    QList<BoardListScrollTarget> scrolls;
    QList<ChatListDiff> diffs;
    QList<BoardListEntry> entries;
    double offset = 0;

    void resize(double containerHeight, double width)
    {
        m_containerHeight = containerHeight;
        m_width = width;
        // A taller view lowers the largest offset: with 1000 points of content, going from 400 to
        // 700 takes it from 600 down to 300.
        clamp();
        report();
    }
    // Rows measured anew; the list takes the heights when told to re-read them.
    void measure(const QHash<QString, double> &changed)
    {
        // Kept aside: frames go on using the old heights until the coordinator calls
        // heightsChanged, and each call replaces the set before it.
        m_measured = changed;
        m_coordinator.rowHeightsChanged(changed.keys());
    }
    void userScroll(double dy)
    {
        // Announced before the offset moves, so the coordinator knows of the user's scroll when
        // the geometry arrives.
        m_coordinator.userScrolling(true);
        offset += dy;
        clamp();
        report();
    }
    void reportAnchors(const QString &rowID, const QHash<QString, double> &offsets)
    {
        // Stored first, so a lookup made during the report already finds the new offsets.
        anchors.insert(rowID, offsets);
        m_coordinator.findAnchorsReported(rowID);
    }
    [[nodiscard]] QStringList ids() const
    {
        QStringList out;
        for (const BoardListEntry &e : entries)
            out.append(e.id());
        return out;
    }
    [[nodiscard]] double contentHeight() const
    {
        double y = 0;
        for (const BoardListEntry &e : entries)
            y += heightOf(e.id());
        return y;
    }

    // ------------------------------------------------------------ list
    void apply(const QList<BoardListEntry> &now, const ChatListDiff &diff) override
    {
        entries = now;
        diffs.append(diff);
        // Fewer or shorter rows can leave the old offset past the end.
        clamp();
        if (!diff.reloadsAll)
            report();
    }
    void scroll(const BoardListScrollTarget &target) override
    {
        // An empty list does not even record the target.
        if (entries.isEmpty())
            return;
        // Recorded before it is resolved: a target with an unknown row appears here, though the
        // offset stays and nothing is reported.
        scrolls.append(target);
        if (const auto *o = std::get_if<BoardListScrollTarget::Offset>(&target.value)) {
            offset = o->y;
        } else if (const auto *r = std::get_if<BoardListScrollTarget::Row>(&target.value)) {
            const auto row = frame(r->id);
            if (!row)
                return;
            // Any position other than top centers the row: one at 500-600 in a view of 400 gives
            // 550 - 200 = 350.
            offset = r->position == BoardListScrollTarget::Position::top
                ? row->minY
                : (row->minY + row->maxY) / 2 - m_containerHeight / 2;
        } else if (const auto *a = std::get_if<BoardListScrollTarget::Anchor>(&target.value)) {
            const auto row = frame(a->anchor.rowID);
            if (!row)
                return;
            // The gap is measured from the row's top to the visible top: a row at 500 with a gap
            // of -20 gives 480, so the row starts 20 points below the edge.
            offset = row->minY + a->anchor.gapFromVisibleTop;
        } else if (std::holds_alternative<BoardListScrollTarget::Top>(target.value)) {
            offset = 0;
        } else {
            // Past the largest offset on purpose of the clamp below, which turns 1000 into 600 for
            // a view of 400.
            offset = contentHeight();
        }
        clamp();
        report();
    }
    [[nodiscard]] std::optional<ChatVisibleRow> frame(const QString &rowID) const override
    {
        double y = 0;
        for (const BoardListEntry &e : entries) {
            const double h = heightOf(e.id());
            if (e.id() == rowID)
                return ChatVisibleRow { rowID, y, y + h };
            y += h;
        }
        return std::nullopt;
    }
    [[nodiscard]] ChatScroll::Geometry geometry() const override
    {
        return { offset, offset + m_containerHeight, contentHeight(), m_containerHeight, m_width };
    }
    [[nodiscard]] QList<ChatVisibleRow> visibleRows() const override
    {
        QList<ChatVisibleRow> out;
        double y = 0;
        for (const BoardListEntry &e : entries) {
            const double h = heightOf(e.id());
            // Both comparisons are strict, so a row that merely touches an edge is left out: at
            // offset 100, a row at 0-100 does not count.
            if (y + h > offset && y < offset + m_containerHeight)
                out.append({ e.id(), y, y + h });
            y += h;
        }
        return out;
    }
    [[nodiscard]] QSet<QString> liveRowIDs() const override { return live; }
    void heightsChanged(const QStringList &rowIDs) override
    {
        for (const QString &id : rowIDs) {
            // Rows named without a new measurement keep their height.
            if (m_measured.contains(id))
                heights.insert(id, m_measured.value(id));
        }
        report();
    }
    [[nodiscard]] std::optional<double> findAnchorOffset(const QString &rowID, const QString &anchor) const override
    {
        const auto row = anchors.constFind(rowID);
        // An unknown row and an unknown anchor in a known row both give no offset.
        if (row == anchors.cend() || !row->contains(anchor))
            return std::nullopt;
        return row->value(anchor);
    }
    [[nodiscard]] std::optional<qsizetype> rowIndex(const QString &rowID) const override
    {
        const qsizetype i = ids().indexOf(rowID);
        return i < 0 ? std::nullopt : std::optional(i);
    }
    [[nodiscard]] std::optional<ChatVisibleRow> frame(qsizetype index) const override
    {
        // The index is checked before it is turned into an id, so an index out of range gives
        // nothing.
        return index >= 0 && index < entries.size() ? frame(entries.at(index).id()) : std::nullopt;
    }

private:
    [[nodiscard]] double heightOf(const QString &id) const { return heights.value(id, defaultHeight); }
    // The inner max keeps the upper bound from going below zero when the content is shorter than
    // the view, as std::clamp needs ordered bounds: 200 points in a view of 400 give offset 0.
    void clamp() { offset = std::clamp(offset, 0.0, std::max(0.0, contentHeight() - m_containerHeight)); }
    void report() { m_coordinator.geometryChanged(geometry()); }

    BoardListCoordinator &m_coordinator;
    double m_containerHeight;
    double m_width;
    QHash<QString, double> m_measured;
};

} // namespace halvery::test
