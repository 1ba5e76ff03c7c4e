#pragma once

// The hits of a query in one session's pane, as the find bar asks for them on every
// change: the session's find units are built once per chat revision, board, folder,
// tl;dr expansion and row-grouping preferences, and the hits once per query and pane
// over those units. Matching is incremental: a unit whose text did not change keeps its
// matches for the same query, and a query that grows searches again only the units the
// shorter query occurred in. Units come in chunks (a chat row's each): a chunk handed
// over unchanged keeps its folded texts and matches as they are.
// The units come from a builder the views layer installs (it knows how the chat shows
// its texts); without one a session has no units.

#include "store/find/FindHits.h"
#include "store/find/FindTypes.h"

#include <functional>

namespace halvery {

class AppStore;
struct BoardView;
struct ChatRowModel;

// A session's units in order, in chunks: a builder that remembers gives one per chat
// row and one for the board, and hands a chunk that did not change since its last build
// over as the same shared list, so the search keeps what it knew of that chunk without
// looking at its units. Any list of units converts to a single chunk.
struct FindUnitChunks
{
    FindUnitChunks() = default;
    FindUnitChunks(QList<FindUnit> units) // NOLINT(google-explicit-constructor)
    {
        if (!units.isEmpty())
            chunks.append(std::move(units));
    }
    FindUnitChunks(QList<QList<FindUnit>> chunks)
        : chunks(std::move(chunks))
    {
    }

    QList<QList<FindUnit>> chunks;

    // Every unit, in order.
    [[nodiscard]] QList<FindUnit> flattened() const
    {
        QList<FindUnit> units;
        for (const QList<FindUnit> &chunk : chunks)
            units.append(chunk);
        return units;
    }
};

namespace FindSearch {

// The session's grouped chat rows, its board, its folder and whether its tl;dr shows in
// full when open.
using UnitsBuilder = std::function<FindUnitChunks(const QList<ChatRowModel> &rows,
    const std::optional<BoardView> &board, const std::optional<QString> &folder, bool tldrExpanded)>;

void installUnitsBuilder(UnitsBuilder builder);
[[nodiscard]] bool hasUnitsBuilder();

[[nodiscard]] FindHits hits(AppStore &store, const QString &sessionID, const QString &query, FindPane pane);

// How many times units were built (for tests of the memo).
[[nodiscard]] qint64 unitsBuilds();
// How many unit texts were matched against a query (for tests of the incremental search).
[[nodiscard]] qint64 unitsMatched();
// Forgets every memo entry.
void reset();

} // namespace FindSearch

} // namespace halvery
