#pragma once

// Where find anchors lie inside board rows. The views inside a row report their anchors
// measured down from the row's top; within one row the first report of an anchor wins.
// The board list keeps each listed row's report and drops the rows that leave it.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace halvery {

// The anchors one row reports: anchor to y offset from the row's top.
namespace BoardFindAnchorsKey {

using Value = QHash<QString, double>;

// Adds a later view's report to what the row collected so far; an anchor already
// there keeps its offset.
void reduce(Value &value, const Value &next);
// One view's report of several anchors at its top; an anchor listed twice counts once.
[[nodiscard]] Value report(const QStringList &anchors, double y);

} // namespace BoardFindAnchorsKey

struct BoardFindAnchorOffsets
{
    QHash<QString, BoardFindAnchorsKey::Value> byRow;
    // The board list keeps its pending find in its coordinator and leaves this unset.
    std::optional<QString> waitingAnchor;

    bool operator==(const BoardFindAnchorOffsets &) const = default;

    // A row's new report; an empty one drops the row.
    void setRow(const QString &rowID, const BoardFindAnchorsKey::Value &anchors);
    [[nodiscard]] std::optional<double> offset(const QString &rowID, const QString &anchor) const;
    // Drops the rows whose id fails `keep`.
    void keepRows(const std::function<bool(const QString &rowID)> &keep);
};

} // namespace halvery
