/*
 * Keeps a real ChatListCoordinator busy without any widget. The coordinator calls apply,
 * heightsChanged and scroll; these change the rows, heights or offset and then report the geometry
 * before they return, so the coordinator is called back inside its own call. Tests push from the
 * other side through measure, resize and drag. No positions are cached: frames, visible rows and
 * content height are summed from the entries on each query, so a changed height shows at once.
 */
#pragma once

// A scripted chat list for coordinator tests: rows stacked by their heights
// (set per row id, a default otherwise), a visible window of a given
// container size, scroll requests resolved as the table list resolves them
// and recorded, and geometry reported to the coordinator as a real list
// does: once after an apply (while it runs), after every scroll and after a
// height change.

#include "ui/chat/list/ChatListCoordinator.h"
#include "ui/chat/list/ChatListPlatformList.h"
#include "ui/chat/list/ChatListScrollMath.h"

#include <algorithm>

namespace halvery::test {

class FakeChatList final : public ChatListPlatformList, public ChatListInnerAnchors
{
public:
    explicit FakeChatList(ChatListCoordinator &coordinator, double containerHeight = 400, double width = 600)
        : m_coordinator(coordinator)
        , m_containerHeight(containerHeight)
        , m_width(width)
    {
        // Registers in the constructor and deregisters in the destructor, so the coordinator has
        // to outlive this object.
        coordinator.setList(this);
    }
    ~FakeChatList() override { m_coordinator.setList(nullptr); }

    // ------------------------------------------------------------ script
    QHash<QString, double> heights;
    // With ten unscripted rows the content is 500 high; in a container of 400 the largest offset
    // is then 100.
    double defaultHeight = 50;
    QHash<QString, ChatInnerOffsets> anchors;
    QList<ChatListScrollTarget> scrolls;
    QList<ChatListDiff> diffs;
    double offset = 0;

    // Changes the height silently: no clamping and no report until something else triggers them.
    void setHeight(const QString &id, double height) { heights.insert(id, height); }
    // Rows measured anew; the list takes the heights when the coordinator
    // has it re-read them.
    void measure(const QHash<QString, double> &changed)
    {
        // Stored before the call below, because the coordinator may ask for the heights while that
        // call runs. Heights still waiting from an earlier measure are replaced.
        m_measured = changed;
        m_coordinator.rowHeightsChanged(changed.keys());
    }
    void resize(double containerHeight, double width)
    {
        m_containerHeight = containerHeight;
        m_width = width;
        clampOffset();
        report();
    }
    // A user gesture moving the view by `dy`.
    void drag(double dy)
    {
        // The flag is up while the geometry is reported, so the coordinator sees this move as the
        // user's and not as its own scroll.
        m_coordinator.userScrolling(true);
        offset += dy;
        clampOffset();
        report();
        m_coordinator.userScrolling(false);
    }
    [[nodiscard]] double maxOffset() const { return std::max(0.0, contentHeight() - m_containerHeight); }
    // Not clamped: content shorter than the container gives a negative distance, such as -300 for
    // 100 in 400.
    [[nodiscard]] double distanceToEnd() const { return contentHeight() - (offset + m_containerHeight); }
    [[nodiscard]] double topOf(const QString &id) const { return frame(id) ? frame(id)->minY - offset : -1; }

    // ------------------------------------------------------------ list
    void apply(const QList<ChatListEntry> &entries, const ChatListDiff &diff) override
    {
        m_entries = entries;
        diffs.append(diff);
        // Drops the anchors of rows that left the list. erase already returns the next iterator,
        // so only a kept entry is stepped over.
        for (auto it = anchors.begin(); it != anchors.end();) {
            const bool listed = std::any_of(
                entries.cbegin(), entries.cend(), [&](const ChatListEntry &e) { return e.id() == it.key(); });
            it = listed ? std::next(it) : anchors.erase(it);
        }
        // A shorter list can leave the offset past the new end, so it is pulled back before the
        // coordinator hears of it.
        clampOffset();
        report();
    }
    void heightsChanged(const QStringList &) override
    {
        // Takes the whole stored measurement, whatever ids are passed, and clears it so that a
        // later call cannot overwrite newer heights.
        for (auto it = m_measured.cbegin(); it != m_measured.cend(); ++it)
            heights.insert(it.key(), it.value());
        m_measured.clear();
        clampOffset();
        report();
    }
    void scroll(const ChatListScrollTarget &target) override
    {
        // Recorded before resolving, so a target that leads nowhere is counted too, though it
        // moves and reports nothing.
        scrolls.append(target);
        const auto resolution = ChatListScrollMath::resolve(
            target, geometry(), m_entries, [this](const QString &id) { return frame(id); }, anchors);
        if (!resolution)
            return;
        offset = resolution->offset;
        report();
    }
    [[nodiscard]] QString sessionID() const override { return m_coordinator.sessionID(); }
    [[nodiscard]] ChatScroll::Geometry geometry() const override
    {
        return ChatScroll::Geometry { offset, offset + m_containerHeight, contentHeight(), m_containerHeight, m_width };
    }
    [[nodiscard]] QList<ChatVisibleRow> visibleRows() const override
    {
        QList<ChatVisibleRow> rows;
        double y = 0;
        for (const ChatListEntry &entry : m_entries) {
            const double h = heightOf(entry.id());
            // Strict on both sides: at offset 50 a row from 0 to 50 only touches the edge and is
            // not visible.
            if (y + h > offset && y < offset + m_containerHeight)
                rows.append(ChatVisibleRow { entry.id(), y, y + h });
            y += h;
        }
        return rows;
    }
    [[nodiscard]] std::optional<ChatVisibleRow> frame(const QString &rowID) const override
    {
        double y = 0;
        for (const ChatListEntry &entry : m_entries) {
            const double h = heightOf(entry.id());
            if (entry.id() == rowID)
                return ChatVisibleRow { rowID, y, y + h };
            y += h;
        }
        return std::nullopt;
    }
    [[nodiscard]] ChatInnerOffsets anchorOffsets(const QString &rowID) const override { return anchors.value(rowID); }

    [[nodiscard]] double contentHeight() const
    {
        double y = 0;
        for (const ChatListEntry &entry : m_entries)
            y += heightOf(entry.id());
        return y;
    }

private:
    [[nodiscard]] double heightOf(const QString &id) const { return heights.value(id, defaultHeight); }
    // maxOffset is never below 0, so the result stays between 0 and the end, and short content
    // sits at 0.
    void clampOffset() { offset = std::min(std::max(offset, 0.0), maxOffset()); }
    void report() { m_coordinator.geometryChanged(geometry()); }

    ChatListCoordinator &m_coordinator;
    QList<ChatListEntry> m_entries;
    QHash<QString, double> m_measured;
    double m_containerHeight;
    double m_width;
};

} // namespace halvery::test
