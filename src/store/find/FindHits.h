#pragma once

// The hits of a query, in unit order: for each unit the query occurs in, the unit (held
// through the list it came in, which is shared, not copied) and the ranges of its
// matches. A hit is made only when asked for, so a query with hundreds of thousands of
// matches costs one entry per unit, not a hit per match. Copies share their data.

#include "store/find/FindMatcher.h"
#include "store/find/FindTypes.h"

#include <optional>

namespace halvery {

class FindHits
{
public:
    FindHits() = default;

    // Adds the matches of `units[index]`, whose ranges are `ranges` (ascending); a unit
    // without matches adds nothing.
    void append(const QList<FindUnit> &units, qsizetype index, const QList<FindMatcher::Range> &ranges);

    [[nodiscard]] qsizetype size() const { return m_size; }
    [[nodiscard]] bool isEmpty() const { return m_size == 0; }
    // The hit at `i` (0 <= i < size()), its reveal steps with the partial ones its
    // match needs.
    [[nodiscard]] FindHit at(qsizetype i) const;
    [[nodiscard]] FindHit operator[](qsizetype i) const { return at(i); }
    [[nodiscard]] FindHit first() const { return at(0); }
    [[nodiscard]] FindHit last() const { return at(m_size - 1); }

    // Where the match `id` is among the hits.
    [[nodiscard]] std::optional<qsizetype> indexOf(const FindMatchID &id) const;
    // The first hit shown by chat item `itemID`.
    [[nodiscard]] std::optional<qsizetype> indexOfItem(const QString &itemID) const;
    // The first hit that shows without opening anything.
    [[nodiscard]] std::optional<qsizetype> firstShown() const;

    [[nodiscard]] QList<FindHit> toList() const;

    // The same hits, as a list of hits compares.
    [[nodiscard]] bool operator==(const FindHits &other) const;

private:
    struct Span
    {
        QList<FindUnit> units;
        qsizetype index = 0;
        QList<FindMatcher::Range> ranges;
        qsizetype before = 0; // hits in the spans ahead of this one
        [[nodiscard]] const FindUnit &unit() const { return units.at(index); }
        // The matches from `partialFrom` on need the unit's partial reveal steps.
        [[nodiscard]] qsizetype partialFrom() const;
    };
    [[nodiscard]] qsizetype spanOf(qsizetype hit) const;
    [[nodiscard]] static bool sameHits(const Span &a, const Span &b);

    QList<Span> m_spans;
    qsizetype m_size = 0;
};

} // namespace halvery
