/*
 * Merges the anchor offsets reported by the views inside one row, then stores the merged set by
 * row id for lookup. setRow never stores an empty set, and a missing row and a missing anchor both
 * read as nullopt.
 */
#include "ui/board/list/BoardFindAnchorOffsets.h"

namespace halvery {

void BoardFindAnchorsKey::reduce(Value &value, const Value &next)
{
    for (auto it = next.cbegin(); it != next.cend(); ++it) {
        if (!value.contains(it.key()))
            value.insert(it.key(), it.value());
    }
}

BoardFindAnchorsKey::Value BoardFindAnchorsKey::report(const QStringList &anchors, double y)
{
    Value out;
    for (const QString &anchor : anchors)
        out.insert(anchor, y);
    return out;
}

void BoardFindAnchorOffsets::setRow(const QString &rowID, const BoardFindAnchorsKey::Value &anchors)
{
    if (anchors.isEmpty())
        byRow.remove(rowID);
    else
        byRow.insert(rowID, anchors);
}

std::optional<double> BoardFindAnchorOffsets::offset(const QString &rowID, const QString &anchor) const
{
    const auto row = byRow.constFind(rowID);
    if (row == byRow.cend())
        return std::nullopt;
    const auto found = row->constFind(anchor);
    if (found == row->cend())
        return std::nullopt;
    return *found;
}

void BoardFindAnchorOffsets::keepRows(const std::function<bool(const QString &rowID)> &keep)
{
    // erase already returns the entry after the dropped one, so only the kept branch steps the
    // iterator; stepping in both would skip a row.
    for (auto it = byRow.begin(); it != byRow.end();) {
        if (keep(it.key()))
            ++it;
        else
            it = byRow.erase(it);
    }
}

} // namespace halvery
