/*
 * Runs a query over the units to gather a FindHits, and picks from such a result the hit to land
 * on.
 */
#include "store/find/FindIndex.h"

namespace halvery {

FindHits FindIndex::hits(const QList<FindUnit> &units, const QString &query, std::optional<FindPane> pane,
    const QList<FindMatcher::PreparedText> *prepared)
{
    FindHits out;
    if (query.isEmpty())
        return out;
    const FindMatcher::PreparedQuery folded = FindMatcher::prepareQuery(query);
    for (qsizetype u = 0; u < units.size(); ++u) {
        const FindUnit &unit = units.at(u);
        if (pane && unit.pane != *pane)
            continue;
        // `u` also counts units skipped for their pane, so `prepared` must line up with the whole
        // of `units`, not just those of `pane`.
        out.append(units, u,
            prepared ? FindMatcher::ranges(folded, prepared->at(u), unit.text)
                     : FindMatcher::ranges(folded, FindMatcher::prepare(unit.text), unit.text));
    }
    return out;
}

QString FindIndex::boardPassageBlock(qint64 line, const QString &suffix)
{
    return QStringLiteral("b:l:") + QString::number(line) + u':' + suffix;
}

std::optional<qsizetype> FindNavigator::step(
    const FindHits &hits, const std::optional<FindMatchID> &current, qsizetype delta)
{
    const qsizetype n = hits.size();
    if (n == 0)
        return std::nullopt;
    if (current) {
        // Adding n before the second modulo keeps backward steps in range: with n 5, index 0 and
        // delta -1, the remainder -1 becomes 4.
        if (const std::optional<qsizetype> i = hits.indexOf(*current))
            return ((*i + delta) % n + n) % n;
    }
    return delta < 0 ? n - 1 : 0;
}

std::optional<qsizetype> FindNavigator::typingIndex(const FindHits &hits)
{
    return hits.firstShown();
}

} // namespace halvery
