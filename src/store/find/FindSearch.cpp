#include "store/find/FindSearch.h"

#include "store/app/AppStore.h"
#include "store/find/FindIndex.h"
#include "store/find/FindMatcher.h"
#include "store/session/SessionState.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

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
    bool operator==(const UnitsInput &) const = default;
};

struct Memo
{
    FindSearch::UnitsBuilder builder;
    qint64 builds = 0;
    // One session's units, with their texts folded once for every query.
    std::optional<UnitsInput> unitsInput;
    QPointer<SessionState> unitsState; // the identity above stays valid while this lives
    QList<FindUnit> units;
    QList<FindMatcher::PreparedText> prepared;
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

void FindSearch::reset()
{
    Memo &m = memo();
    m.unitsInput.reset();
    m.unitsState.clear();
    m.units.clear();
    m.prepared.clear();
    m.hitsKey.reset();
    m.hits.clear();
}

QList<FindHit> FindSearch::hits(AppStore &store, const QString &sessionID, const QString &query, FindPane pane)
{
    if (query.isEmpty())
        return {};
    Memo &m = memo();
    SessionState &st = store.state(sessionID);
    const QList<ChatRowModel> &rows = st.chatRows();
    UnitsInput input { sessionID, &st, st.chatRevision, st.chatRowsMemo ? st.chatRowsMemo->splitByAPICall : false,
        st.chatRowsMemo ? st.chatRowsMemo->showsHidden : false, st.board(),
        st.info() ? std::optional<QString>(st.info()->cwd) : std::nullopt };
    if (!(m.unitsInput && m.unitsState && *m.unitsInput == input)) {
        ++m.builds;
        QList<FindUnit> units = m.builder ? m.builder(rows, input.board, input.sessionFolder) : QList<FindUnit> {};
        // Texts that did not change keep their folded form: most units stay
        // where they were, the others are looked up by key.
        const bool sameSession = m.unitsInput && m.unitsInput->sessionID == input.sessionID;
        QHash<QString, qsizetype> previous;
        bool indexed = false;
        const auto sameText = [](const QString &a, const QString &b) { return a.isSharedWith(b) || a == b; };
        QList<FindMatcher::PreparedText> prepared;
        prepared.reserve(units.size());
        for (qsizetype i = 0; i < units.size(); ++i) {
            const FindUnit &unit = units.at(i);
            if (sameSession && i < m.units.size() && m.units.at(i).key == unit.key) {
                if (sameText(m.units.at(i).text, unit.text)) {
                    prepared.append(m.prepared.at(i));
                    continue;
                }
            } else if (sameSession) {
                if (!indexed) {
                    previous.reserve(m.units.size());
                    for (qsizetype j = 0; j < m.units.size(); ++j)
                        previous.insert(m.units.at(j).key, j);
                    indexed = true;
                }
                const auto it = previous.constFind(unit.key);
                if (it != previous.cend() && sameText(m.units.at(*it).text, unit.text)) {
                    prepared.append(m.prepared.at(*it));
                    continue;
                }
            }
            prepared.append(FindMatcher::prepare(unit.text));
        }
        m.units = std::move(units);
        m.prepared = std::move(prepared);
        m.unitsInput = std::move(input);
        m.unitsState = &st;
        m.hitsKey.reset();
    }
    const std::pair<QString, FindPane> key { query, pane };
    if (m.hitsKey == key && m.hitsUnitsBuild == m.builds)
        return m.hits;
    m.hits = FindIndex::hits(m.units, query, pane, &m.prepared);
    m.hitsKey = key;
    m.hitsUnitsBuild = m.builds;
    return m.hits;
}

} // namespace halvery
