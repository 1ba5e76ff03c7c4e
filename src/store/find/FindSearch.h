#pragma once

// The hits of a query in one session's pane, as the find bar asks for them on every
// change: the session's find units are built once per chat revision, board, folder,
// tl;dr expansion and row-grouping preferences, and the hits once per query and pane
// over those units. Matching is incremental: a unit whose text did not change keeps its
// matches for the same query, and a query that grows searches again only the units the
// shorter query occurred in.
// The units come from a builder the views layer installs (it knows how the chat shows
// its texts); without one a session has no units.

#include "store/find/FindTypes.h"

#include <functional>

namespace halvery {

class AppStore;
struct BoardView;
struct ChatRowModel;

namespace FindSearch {

// The session's grouped chat rows, its board, its folder and whether its tl;dr shows in
// full when open.
using UnitsBuilder = std::function<QList<FindUnit>(const QList<ChatRowModel> &rows,
    const std::optional<BoardView> &board, const std::optional<QString> &folder, bool tldrExpanded)>;

void installUnitsBuilder(UnitsBuilder builder);
[[nodiscard]] bool hasUnitsBuilder();

[[nodiscard]] QList<FindHit> hits(AppStore &store, const QString &sessionID, const QString &query, FindPane pane);

// How many times units were built (for tests of the memo).
[[nodiscard]] qint64 unitsBuilds();
// How many unit texts were matched against a query (for tests of the incremental search).
[[nodiscard]] qint64 unitsMatched();
// Forgets every memo entry.
void reset();

} // namespace FindSearch

} // namespace halvery
