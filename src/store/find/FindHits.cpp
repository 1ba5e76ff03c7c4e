/*
 * Keeps a query's matches as one span per matching unit and builds a hit only on request. Each
 * append stores in its span how many hits came before it; that running count turns a hit number
 * into a span and an occurrence within it, and back again. Comparison also works span by span,
 * without building hits.
 */
#include "store/find/FindHits.h"

#include <algorithm>

namespace halvery {

void FindHits::append(const QList<FindUnit> &units, qsizetype index, const QList<FindMatcher::Range> &ranges)
{
    if (ranges.isEmpty())
        return;
    // The old m_size is this span's first hit number. As units without matches are left out,
    // `before` rises strictly, which spanOf relies on.
    m_spans.append(Span { units, index, ranges, m_size });
    m_size += ranges.size();
}

qsizetype FindHits::Span::partialFrom() const
{
    const FindUnit &u = unit();
    if (!u.partialRevealOffset)
        return ranges.size();
    const qsizetype offset = *u.partialRevealOffset;
    // Needs ascending starts: with starts 2, 10, 14 and offset 10 the result is 1, so a match
    // right at the offset counts as partial.
    const auto it = std::lower_bound(
        ranges.cbegin(), ranges.cend(), offset, [](const FindMatcher::Range &r, qsizetype at) { return r.start < at; });
    return it - ranges.cbegin();
}

qsizetype FindHits::spanOf(qsizetype hit) const
{
    // Finds the first span that begins after the hit, then steps back one: with `before` values 0,
    // 3, 5, hit 3 gives span 1.
    const auto it = std::upper_bound(
        m_spans.cbegin(), m_spans.cend(), hit, [](qsizetype at, const Span &s) { return at < s.before; });
    return (it - m_spans.cbegin()) - 1;
}

FindHit FindHits::at(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < m_size);
    const Span &span = m_spans.at(spanOf(i));
    const FindUnit &unit = span.unit();
    const qsizetype j = i - span.before;
    FindHit hit { { unit.key, int(j) }, unit.pane, unit.anchor, unit.reveal, unit.itemID, unit.row };
    if (j >= span.partialFrom())
        hit.reveal << unit.partialReveal;
    return hit;
}

std::optional<qsizetype> FindHits::indexOf(const FindMatchID &id) const
{
    if (id.occurrence < 0)
        return std::nullopt;
    for (const Span &span : m_spans) {
        if (span.unit().key == id.key && id.occurrence < span.ranges.size())
            return span.before + id.occurrence;
    }
    return std::nullopt;
}

std::optional<qsizetype> FindHits::indexOfItem(const QString &itemID) const
{
    for (const Span &span : m_spans) {
        if (span.unit().itemID == itemID)
            return span.before;
    }
    return std::nullopt;
}

std::optional<qsizetype> FindHits::firstShown() const
{
    for (const Span &span : m_spans) {
        const FindUnit &unit = span.unit();
        // Testing the span's first match is enough, since later ones start further on and can't be
        // shown if it isn't.
        if (unit.reveal.isEmpty() && (unit.partialReveal.isEmpty() || span.partialFrom() > 0))
            return span.before;
    }
    return std::nullopt;
}

QList<FindHit> FindHits::toList() const
{
    QList<FindHit> out;
    out.reserve(m_size);
    for (qsizetype i = 0; i < m_size; ++i)
        out.append(at(i));
    return out;
}

bool FindHits::sameHits(const Span &a, const Span &b)
{
    // Ranges are compared by number only, because a hit carries its occurrence and not its text
    // offsets.
    if (a.ranges.size() != b.ranges.size())
        return false;
    const qsizetype partial = a.partialFrom();
    if (partial != b.partialFrom())
        return false;
    if (a.units.isSharedWith(b.units) && a.index == b.index)
        return true;
    const FindUnit &x = a.unit();
    const FindUnit &y = b.unit();
    return x.key == y.key && x.pane == y.pane && x.anchor == y.anchor && x.reveal == y.reveal && x.itemID == y.itemID
        && x.row == y.row && (partial == a.ranges.size() || x.partialReveal == y.partialReveal);
}

bool FindHits::operator==(const FindHits &other) const
{
    if (m_size != other.m_size || m_spans.size() != other.m_spans.size())
        return false;
    if (m_spans.isSharedWith(other.m_spans))
        return true;
    for (qsizetype s = 0; s < m_spans.size(); ++s) {
        if (!sameHits(m_spans.at(s), other.m_spans.at(s)))
            return false;
    }
    return true;
}

} // namespace halvery
