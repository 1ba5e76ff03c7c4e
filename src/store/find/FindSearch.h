#pragma once

// The hits of a query in one session's pane, as the find bar asks for them on every
// change: the session's find units are built once per chat revision, board, folder and
// row-grouping preferences, and the hits once per query and pane over those units.
// The units come from a builder the views layer installs (it knows how the chat shows
// its texts); without one a session has no units.

#include "store/find/FindTypes.h"

#include <functional>

namespace halvery {

class AppStore;
struct BoardView;
struct ChatRowModel;

namespace FindSearch {

using UnitsBuilder = std::function<QList<FindUnit>(
    const QList<ChatRowModel> &rows, const std::optional<BoardView> &board, const std::optional<QString> &folder)>;

void installUnitsBuilder(UnitsBuilder builder);
[[nodiscard]] bool hasUnitsBuilder();

[[nodiscard]] QList<FindHit> hits(AppStore &store, const QString &sessionID, const QString &query, FindPane pane);

// How many times units were built (for tests of the memo).
[[nodiscard]] qint64 unitsBuilds();
// Forgets both memo entries.
void reset();

} // namespace FindSearch

} // namespace halvery
