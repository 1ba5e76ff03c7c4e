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

// What the last query found in each unit, by unit position.
struct Matches
{
    enum class Status : quint8 { unknown, absent, occurs };
    QString query;
    FindMatcher::PreparedQuery prepared;
    QList<Status> status;
    QList<QList<FindMatcher::Range>> ranges;

    void clear()
    {
        query.clear();
        prepared = {};
        status.clear();
        ranges.clear();
    }
};

struct Memo
{
    FindSearch::UnitsBuilder builder;
    qint64 builds = 0;
    qint64 matched = 0;
    // One session's units, with their texts folded once for every query.
    std::optional<UnitsInput> unitsInput;
    QPointer<SessionState> unitsState; // the identity above stays valid while this lives
    QList<FindUnit> units;
    QList<FindMatcher::PreparedText> prepared;
    Matches matches;
    // The hits of the last query and pane over those units.
    std::optional<std::pair<QString, FindPane>> hitsKey;
    qint64 hitsUnitsBuild = 0;
    QList<FindHit> hits;
};

Memo &memo()
{
    static Memo m;
    return m;
}

// Builds the session's units again. Texts that did not change keep their folded form
// and their matches: most units stay where they were, the others are looked up by key.
void rebuild(Memo &m, UnitsInput input, SessionState &st)
{
    ++m.builds;
    QList<FindUnit> units = m.builder
        ? m.builder(st.chatRows(), input.board, input.sessionFolder, input.tldrExpanded)
        : QList<FindUnit> {};
    const bool sameSession = m.unitsInput && m.unitsInput->sessionID == input.sessionID;
    QHash<QString, qsizetype> previous;
    bool indexed = false;
    const auto sameText = [](const QString &a, const QString &b) { return a.isSharedWith(b) || a == b; };
    // The earlier unit each unit's text is the text of, or -1.
    const auto earlier = [&](qsizetype i) -> qsizetype {
        if (!sameSession)
            return -1;
        const FindUnit &unit = units.at(i);
        if (i < m.units.size() && m.units.at(i).key == unit.key)
            return sameText(m.units.at(i).text, unit.text) ? i : -1;
        if (!indexed) {
            previous.reserve(m.units.size());
            for (qsizetype j = 0; j < m.units.size(); ++j)
                previous.insert(m.units.at(j).key, j);
            indexed = true;
        }
        const auto it = previous.constFind(unit.key);
        return it != previous.cend() && sameText(m.units.at(*it).text, unit.text) ? *it : -1;
    };
    const bool keepsMatches = sameSession && !m.matches.query.isEmpty() && m.matches.status.size() == m.units.size();
    const qsizetype count = units.size();
    const qsizetype before = m.units.size();
    QList<qsizetype> from(count);
    bool inPlace = sameSession;
    for (qsizetype i = 0; i < count; ++i) {
        from[i] = earlier(i);
        inPlace = inPlace && (i >= before || from.at(i) == i || from.at(i) < 0);
    }
    QList<FindMatcher::PreparedText> prepared;
    QList<Matches::Status> status;
    QList<QList<FindMatcher::Range>> ranges;
    const auto append = [&](qsizetype i) {
        prepared.append(from.at(i) >= 0 ? m.prepared.at(from.at(i)) : FindMatcher::prepare(units.at(i).text));
        if (keepsMatches) {
            status.append(from.at(i) >= 0 ? m.matches.status.at(from.at(i)) : Matches::Status::unknown);
            ranges.append(from.at(i) >= 0 ? m.matches.ranges.at(from.at(i)) : QList<FindMatcher::Range> {});
        }
    };
    if (inPlace) {
        // Most units stayed where they were: only the others change, in place.
        for (qsizetype i = before; i < count; ++i)
            append(i);
        const qsizetype kept = std::min(count, before);
        m.prepared.resize(kept);
        if (keepsMatches) {
            m.matches.status.resize(kept);
            m.matches.ranges.resize(kept);
        }
        for (qsizetype i = 0; i < kept; ++i) {
            if (from.at(i) >= 0)
                continue;
            m.prepared[i] = FindMatcher::prepare(units.at(i).text);
            if (keepsMatches) {
                m.matches.status[i] = Matches::Status::unknown;
                m.matches.ranges[i].clear();
            }
        }
        m.prepared.append(std::move(prepared));
        if (keepsMatches) {
            m.matches.status.append(std::move(status));
            m.matches.ranges.append(std::move(ranges));
        }
        prepared = std::move(m.prepared);
        status = std::move(m.matches.status);
        ranges = std::move(m.matches.ranges);
    } else {
        prepared.reserve(count);
        if (keepsMatches) {
            status.reserve(count);
            ranges.reserve(count);
        }
        for (qsizetype i = 0; i < count; ++i)
            append(i);
    }
    m.units = std::move(units);
    m.prepared = std::move(prepared);
    if (keepsMatches) {
        m.matches.status = std::move(status);
        m.matches.ranges = std::move(ranges);
    } else {
        m.matches.clear();
    }
    m.unitsInput = std::move(input);
    m.unitsState = &st;
    m.hitsKey.reset();
}

// Makes the matches those of `query`: a query that holds the last one keeps knowing
// where that one did not occur; any other starts afresh.
void matchesFor(Matches &matches, const QString &query, qsizetype units)
{
    if (matches.query == query && matches.status.size() == units)
        return;
    FindMatcher::PreparedQuery prepared = FindMatcher::prepareQuery(query);
    const bool narrows = !matches.query.isEmpty() && matches.status.size() == units
        && FindMatcher::narrows(prepared, matches.prepared);
    if (narrows) {
        for (Matches::Status &s : matches.status) {
            if (s == Matches::Status::occurs)
                s = Matches::Status::unknown;
        }
    } else {
        matches.status = QList<Matches::Status>(units, Matches::Status::unknown);
        matches.ranges = QList<QList<FindMatcher::Range>>(units);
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
    m.units.clear();
    m.prepared.clear();
    m.matches.clear();
    m.hitsKey.reset();
    m.hits.clear();
}

QList<FindHit> FindSearch::hits(AppStore &store, const QString &sessionID, const QString &query, FindPane pane)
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
    Matches &matches = m.matches;
    matchesFor(matches, query, m.units.size());
    QList<FindHit> hits;
    for (qsizetype u = 0; u < m.units.size(); ++u) {
        const FindUnit &unit = m.units.at(u);
        if (unit.pane != pane)
            continue;
        Matches::Status &status = matches.status[u];
        if (status == Matches::Status::unknown) {
            bool occurs = false;
            matches.ranges[u] = FindMatcher::ranges(matches.prepared, m.prepared.at(u), unit.text, &occurs);
            status = occurs ? Matches::Status::occurs : Matches::Status::absent;
            ++m.matched;
        }
        if (status == Matches::Status::occurs)
            FindIndex::appendHits(unit, matches.ranges.at(u), hits);
    }
    m.hits = std::move(hits);
    m.hitsKey = key;
    m.hitsUnitsBuild = m.builds;
    return m.hits;
}

} // namespace halvery
