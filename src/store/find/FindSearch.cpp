#include "store/find/FindSearch.h"

#include "store/app/AppStore.h"
#include "store/find/FindIndex.h"
#include "store/find/FindMatcher.h"
#include "store/session/SessionState.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <algorithm>

namespace halvery {

namespace {

struct UnitsInput
{
    QString sessionID;
    const SessionState *state = nullptr;
    qint64 chatRevision = 0;
    bool splitToolRunsByAPICall = false;
    bool showsHidden = false;
    std::optional<BoardView> board;
    std::optional<QString> sessionFolder;
    bool tldrExpanded = true;
    bool operator==(const UnitsInput &) const = default;
};

// The last query, prepared once.
struct Matches
{
    enum class Status : quint8 { unknown, absent, occurs };
    QString query;
    FindMatcher::PreparedQuery prepared;

    void clear()
    {
        query.clear();
        prepared = {};
    }
};

// One chunk of units, their texts folded once for every query, and what the last query
// found in each unit (kept while there is a last query, empty otherwise).
struct Chunk
{
    QList<FindUnit> units;
    QList<FindMatcher::PreparedText> prepared;
    QList<Matches::Status> status;
    QList<QList<FindMatcher::Range>> ranges;
};

struct Memo
{
    FindSearch::UnitsBuilder builder;
    qint64 builds = 0;
    qint64 matched = 0;
    // One session's units in the builder's chunks.
    std::optional<UnitsInput> unitsInput;
    QPointer<SessionState> unitsState; // the identity above stays valid while this lives
    QList<Chunk> chunks;
    Matches matches;
    // The hits of the last query and pane over those units.
    std::optional<std::pair<QString, FindPane>> hitsKey;
    qint64 hitsUnitsBuild = 0;
    FindHits hits;
};

Memo &memo()
{
    static Memo m;
    return m;
}

// A chunk that changed: its units' texts keep their folded form and matches where an
// earlier unit under the same key had the same text (the chunk that stood in its place
// first, else any earlier chunk).
class ChunkMaker
{
public:
    ChunkMaker(const QList<Chunk> &earlier, qsizetype from, bool keepsMatches)
        : m_earlier(earlier)
        , m_from(from)
        , m_keepsMatches(keepsMatches)
    {
    }

    using Place = std::pair<qsizetype, qsizetype>; // a chunk and a unit in it

    [[nodiscard]] Chunk make(const QList<FindUnit> &units, qsizetype position)
    {
        Chunk chunk;
        chunk.units = units;
        chunk.prepared.reserve(units.size());
        if (m_keepsMatches) {
            chunk.status.reserve(units.size());
            chunk.ranges.reserve(units.size());
        }
        for (qsizetype j = 0; j < units.size(); ++j) {
            const auto [c, u] = earlier(units.at(j), position, j);
            if (c >= 0) {
                const Chunk &from = m_earlier.at(c);
                chunk.prepared.append(from.prepared.at(u));
                if (m_keepsMatches) {
                    chunk.status.append(from.status.at(u));
                    chunk.ranges.append(from.ranges.at(u));
                }
            } else {
                chunk.prepared.append(FindMatcher::prepare(units.at(j).text));
                if (m_keepsMatches) {
                    chunk.status.append(Matches::Status::unknown);
                    chunk.ranges.append(QList<FindMatcher::Range> {});
                }
            }
        }
        return chunk;
    }

private:
    static constexpr Place kNowhere { -1, -1 };

    static bool sameText(const QString &a, const QString &b) { return a.isSharedWith(b) || a == b; }

    // The earlier chunk and unit holding `unit`'s text, or -1.
    Place earlier(const FindUnit &unit, qsizetype position, qsizetype j)
    {
        if (position < m_earlier.size()) {
            const QList<FindUnit> &there = m_earlier.at(position).units;
            if (j < there.size() && there.at(j).key == unit.key)
                return sameText(there.at(j).text, unit.text) ? Place { position, j } : kNowhere;
        }
        if (!m_indexed) {
            for (qsizetype c = m_from; c < m_earlier.size(); ++c) {
                const QList<FindUnit> &units = m_earlier.at(c).units;
                for (qsizetype u = 0; u < units.size(); ++u)
                    m_byKey.insert(units.at(u).key, { c, u });
            }
            m_indexed = true;
        }
        const auto it = m_byKey.constFind(unit.key);
        if (it == m_byKey.cend() || !sameText(m_earlier.at(it->first).units.at(it->second).text, unit.text))
            return kNowhere;
        return *it;
    }

    const QList<Chunk> &m_earlier;
    const qsizetype m_from;
    const bool m_keepsMatches;
    bool m_indexed = false;
    QHash<QString, Place> m_byKey;
};

// Builds the session's units again. A chunk handed over unchanged keeps everything
// where it stands (most do: a streamed change reaches the last rows); changed chunks
// keep what their unchanged texts had.
void rebuild(Memo &m, UnitsInput input, SessionState &st)
{
    ++m.builds;
    FindUnitChunks built = m.builder ? m.builder(st.chatRows(), input.board, input.sessionFolder, input.tldrExpanded)
                                     : FindUnitChunks {};
    QList<QList<FindUnit>> &lists = built.chunks;
    const bool sameSession = m.unitsInput && m.unitsInput->sessionID == input.sessionID;
    if (!sameSession) {
        m.chunks.clear();
        m.matches.clear();
    }
    const bool keepsMatches = !m.matches.query.isEmpty();
    const auto unchanged = [](const Chunk &chunk, const QList<FindUnit> &units) {
        return !units.isEmpty() && chunk.units.isSharedWith(units);
    };
    // The chunks that stayed where they were (rows showing no text have empty ones).
    qsizetype kept = 0;
    while (kept < lists.size() && kept < m.chunks.size()
        && (unchanged(m.chunks.at(kept), lists.at(kept))
            || (lists.at(kept).isEmpty() && m.chunks.at(kept).units.isEmpty())))
        ++kept;
    if (kept < lists.size() || kept < m.chunks.size()) {
        // From there on, each chunk is the earlier chunk handed over as it was (at its
        // place or moved), or made anew from the earlier units.
        QHash<const FindUnit *, qsizetype> byData;
        bool dataIndexed = false;
        QList<qsizetype> source(lists.size() - kept, -1);
        QList<bool> taken(m.chunks.size() - kept, false);
        for (qsizetype i = kept; i < lists.size(); ++i) {
            const QList<FindUnit> &units = lists.at(i);
            if (units.isEmpty())
                continue;
            qsizetype from = -1;
            if (i < m.chunks.size() && unchanged(m.chunks.at(i), units)) {
                from = i;
            } else {
                if (!dataIndexed) {
                    for (qsizetype c = kept; c < m.chunks.size(); ++c) {
                        if (!m.chunks.at(c).units.isEmpty())
                            byData.insert(m.chunks.at(c).units.constData(), c);
                    }
                    dataIndexed = true;
                }
                const auto it = byData.constFind(units.constData());
                if (it != byData.cend() && unchanged(m.chunks.at(*it), units))
                    from = *it;
            }
            if (from >= 0 && !taken.at(from - kept)) {
                taken[from - kept] = true;
                source[i - kept] = from;
            }
        }
        ChunkMaker maker(m.chunks, kept, keepsMatches);
        QList<Chunk> made;
        made.reserve(lists.size() - kept);
        for (qsizetype i = kept; i < lists.size(); ++i) {
            if (source.at(i - kept) < 0)
                made.append(maker.make(lists.at(i), i));
            else
                made.append(Chunk {});
        }
        for (qsizetype i = kept; i < lists.size(); ++i) {
            if (source.at(i - kept) >= 0)
                made[i - kept] = std::move(m.chunks[source.at(i - kept)]);
        }
        m.chunks.resize(kept);
        m.chunks.append(std::move(made));
    }
    m.unitsInput = std::move(input);
    m.unitsState = &st;
    m.hitsKey.reset();
}

// Makes the matches those of `query`: a query that holds the last one keeps knowing
// where that one did not occur; any other starts afresh.
void matchesFor(Memo &m, const QString &query)
{
    Matches &matches = m.matches;
    if (matches.query == query)
        return;
    FindMatcher::PreparedQuery prepared = FindMatcher::prepareQuery(query);
    const bool narrows = !matches.query.isEmpty() && FindMatcher::narrows(prepared, matches.prepared);
    for (Chunk &chunk : m.chunks) {
        if (narrows) {
            for (Matches::Status &s : chunk.status) {
                if (s == Matches::Status::occurs)
                    s = Matches::Status::unknown;
            }
        } else if (chunk.status.size() == chunk.units.size()) {
            // In place: an unknown unit's ranges are not read, and are written when it
            // is searched.
            chunk.status.fill(Matches::Status::unknown);
        } else {
            chunk.status = QList<Matches::Status>(chunk.units.size(), Matches::Status::unknown);
            chunk.ranges = QList<QList<FindMatcher::Range>>(chunk.units.size());
        }
    }
    matches.query = query;
    matches.prepared = std::move(prepared);
}

} // namespace

void FindSearch::installUnitsBuilder(UnitsBuilder builder)
{
    memo().builder = std::move(builder);
}

bool FindSearch::hasUnitsBuilder()
{
    return bool(memo().builder);
}

qint64 FindSearch::unitsBuilds()
{
    return memo().builds;
}

qint64 FindSearch::unitsMatched()
{
    return memo().matched;
}

void FindSearch::reset()
{
    Memo &m = memo();
    m.unitsInput.reset();
    m.unitsState.clear();
    m.chunks.clear();
    m.matches.clear();
    m.hitsKey.reset();
    m.hits = {};
}

FindHits FindSearch::hits(AppStore &store, const QString &sessionID, const QString &query, FindPane pane)
{
    if (query.isEmpty())
        return {};
    Memo &m = memo();
    SessionState &st = store.state(sessionID);
    UnitsInput input { sessionID, &st, st.chatRevision, st.chatRowsMemo ? st.chatRowsMemo->splitByAPICall : false,
        st.chatRowsMemo ? st.chatRowsMemo->showsHidden : false, st.board(),
        st.info() ? std::optional<QString>(st.info()->cwd) : std::nullopt, st.isTldrExpanded() };
    if (!(m.unitsInput && m.unitsState && *m.unitsInput == input))
        rebuild(m, std::move(input), st);
    const std::pair<QString, FindPane> key { query, pane };
    if (m.hitsKey == key && m.hitsUnitsBuild == m.builds)
        return m.hits;
    matchesFor(m, query);
    const Matches &matches = m.matches;
    FindHits hits;
    for (Chunk &chunk : m.chunks) {
        for (qsizetype u = 0; u < chunk.units.size(); ++u) {
            const FindUnit &unit = chunk.units.at(u);
            if (unit.pane != pane)
                continue;
            Matches::Status &status = chunk.status[u];
            if (status == Matches::Status::unknown) {
                bool occurs = false;
                chunk.ranges[u] = FindMatcher::ranges(matches.prepared, chunk.prepared.at(u), unit.text, &occurs);
                status = occurs ? Matches::Status::occurs : Matches::Status::absent;
                ++m.matched;
            }
            if (status == Matches::Status::occurs)
                hits.append(chunk.units, u, chunk.ranges.at(u));
        }
    }
    m.hits = std::move(hits);
    m.hitsKey = key;
    m.hitsUnitsBuild = m.builds;
    return m.hits;
}

} // namespace halvery
