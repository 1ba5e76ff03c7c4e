#include "store/find/FindIndex.h"

namespace halvery {

QList<FindHit> FindIndex::hits(const QList<FindUnit> &units, const QString &query, std::optional<FindPane> pane,
    const QList<FindMatcher::PreparedText> *prepared)
{
    QList<FindHit> out;
    if (query.isEmpty())
        return out;
    const FindMatcher::PreparedQuery folded = FindMatcher::prepareQuery(query);
    for (qsizetype u = 0; u < units.size(); ++u) {
        const FindUnit &unit = units.at(u);
        if (pane && unit.pane != *pane)
            continue;
        appendHits(unit,
            prepared ? FindMatcher::ranges(folded, prepared->at(u), unit.text)
                     : FindMatcher::ranges(folded, FindMatcher::prepare(unit.text), unit.text),
            out);
    }
    return out;
}

void FindIndex::appendHits(const FindUnit &unit, const QList<FindMatcher::Range> &ranges, QList<FindHit> &hits)
{
    for (qsizetype j = 0; j < ranges.size(); ++j) {
        FindHit hit { { unit.key, int(j) }, unit.pane, unit.anchor, unit.reveal, unit.itemID, unit.row };
        if (unit.partialRevealOffset && ranges.at(j).start >= *unit.partialRevealOffset)
            hit.reveal << unit.partialReveal;
        hits.append(std::move(hit));
    }
}

QString FindIndex::boardPassageBlock(qint64 line, const QString &suffix)
{
    return QStringLiteral("b:l:") + QString::number(line) + u':' + suffix;
}

std::optional<qsizetype> FindNavigator::step(
    const QList<FindHit> &hits, const std::optional<FindMatchID> &current, qsizetype delta)
{
    const qsizetype n = hits.size();
    if (n == 0)
        return std::nullopt;
    if (current) {
        for (qsizetype i = 0; i < n; ++i) {
            if (hits.at(i).id == *current)
                return ((i + delta) % n + n) % n;
        }
    }
    return delta < 0 ? n - 1 : 0;
}

std::optional<qsizetype> FindNavigator::typingIndex(const QList<FindHit> &hits)
{
    for (qsizetype i = 0; i < hits.size(); ++i) {
        if (hits.at(i).reveal.isEmpty())
            return i;
    }
    return std::nullopt;
}

} // namespace halvery
