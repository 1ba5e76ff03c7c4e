/*
 * Works out reading places from row frames the caller supplies, keeping no state of its own. One
 * routine ties a place to the visible top and, where it can, to a spot inside the row. The other
 * ties a row to the visible bottom.
 */
#include "ui/chat/list/ChatListAnchor.h"

#include <algorithm>

namespace halvery {

std::optional<ChatListAnchor> ChatListAnchor::capture(const QList<ChatVisibleRow> &rows, double visibleMinY,
    const std::function<ChatInnerOffsets(const QString &rowID)> &innerOffsets)
{
    // Relies on rows being ordered from top to bottom. A row ending exactly at the visible top is
    // passed over.
    const auto row = std::find_if(
        rows.cbegin(), rows.cend(), [visibleMinY](const ChatVisibleRow &row) { return row.maxY > visibleMinY; });
    if (row == rows.cend())
        return std::nullopt;
    ChatListAnchor anchor { row->id, visibleMinY - row->minY, std::nullopt, 0 };
    const ChatInnerOffsets offsets = innerOffsets ? innerOffsets(row->id) : ChatInnerOffsets {};
    if (offsets.isEmpty())
        return anchor;
    QList<std::pair<double, QString>> sorted;
    sorted.reserve(offsets.size());
    for (auto it = offsets.cbegin(); it != offsets.cend(); ++it)
        sorted.append({ it.value(), it.key() });
    std::stable_sort(sorted.begin(), sorted.end());
    auto chosen = sorted.cbegin();
    // Walks from the largest offset down. With the row at 100, the top at 250 and offsets 0, 120
    // and 200, 300 is too low and 220 fits, so 120 is chosen.
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) {
        if (row->minY + it->first <= visibleMinY) {
            chosen = std::prev(it.base());
            break;
        }
    }
    anchor.innerAnchor = chosen->second;
    anchor.innerOffset = chosen->first;
    return anchor;
}

std::optional<ChatRowAnchor> ChatRowAnchor::bottomRow(
    const QHash<QString, ChatRowFrame> &frames, double visibleMaxY, const QSet<QString> &toolRowIDs)
{
    const auto pick = [&](bool toolsOnly) -> std::optional<ChatRowAnchor> {
        const QString *bestID = nullptr;
        const ChatRowFrame *best = nullptr;
        for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
            if (!(it.value().minY < visibleMaxY) || (toolsOnly && !toolRowIDs.contains(it.key())))
                continue;
            // Equal tops go to the greater id, because the order of a QHash is not fixed.
            if (!best || it.value().minY > best->minY || (it.value().minY == best->minY && it.key() > *bestID)) {
                best = &it.value();
                bestID = &it.key();
            }
        }
        if (!best)
            return std::nullopt;
        return ChatRowAnchor { *bestID, visibleMaxY - best->maxY };
    };
    if (auto tool = pick(true))
        return tool;
    return pick(false);
}

} // namespace halvery
