#pragma once

// Matching a query against a session's find units, and the rules for which match to
// land on when stepping and while typing.

#include "store/find/FindHits.h"
#include "store/find/FindMatcher.h"
#include "store/find/FindTypes.h"

#include <optional>

namespace halvery {

namespace FindIndex {

// The hits of the query in the units, in unit order; only the units of `pane` when one
// is given. `prepared`, when given, holds the units' texts folded once (same order).
[[nodiscard]] FindHits hits(const QList<FindUnit> &units, const QString &query, std::optional<FindPane> pane,
    const QList<FindMatcher::PreparedText> *prepared = nullptr);

// "b:l:<line>:<suffix>", the key of one find text of a board passage.
[[nodiscard]] QString boardPassageBlock(qint64 line, const QString &suffix);

} // namespace FindIndex

namespace FindNavigator {

// The hit to land on from the current match, stepping by `delta` with wrap-around; with
// no current match (or one no longer among the hits) the last hit for a negative step
// and the first otherwise; none without hits.
[[nodiscard]] std::optional<qsizetype> step(
    const FindHits &hits, const std::optional<FindMatchID> &current, qsizetype delta);
// The first hit that shows without opening anything; none when every hit needs a step.
[[nodiscard]] std::optional<qsizetype> typingIndex(const FindHits &hits);

} // namespace FindNavigator

} // namespace halvery
