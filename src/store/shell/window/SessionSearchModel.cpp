/*
 * Searches conversations on several servers at once and merges the answers into one list of
 * session groups. Each update() raises the generation, stops the previous search and, for a
 * non-empty query, schedules run() after the debounce. run() starts one ask() per target; they
 * share a Gather, and the last to finish calls its done callback, which merges and publishes only
 * if its generation is still current. The highlight is kept as a row id and resolved against the
 * groups on use.
 */
#include "store/shell/window/SessionSearchModel.h"

#include "net/Cancellation.h"
#include "net/api/ServerClient.h"
#include "net/api/SessionsAPI.h"
#include "store/app/AppStore.h"
#include "store/app/SessionRowTitle.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/sidebar/SidebarLayout.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <limits>

namespace halvery {

namespace {

// The answers of one search, gathered as they come.
struct Gather
{
    // Answers still outstanding; the one that brings it to zero runs done.
    qsizetype pending = 0;
    QHash<QString, std::optional<ConversationSearchResults>> answers; // none: failed
    std::function<void()> done;
};

// The parameters are taken by value because the coroutine goes on after its caller returned, when
// references to the caller's variables would dangle.
QCoro::Task<void> ask(std::shared_ptr<SessionsAPI> api, QString server, QString query, std::shared_ptr<Gather> gather,
    std::shared_ptr<Cancellation> cancellation)
{
    std::optional<ConversationSearchResults> result;
    try {
        result = co_await api->search(query, SessionSearchModel::kLimit, std::move(cancellation));
    } catch (...) {
        // A failing server is listed by name; its error is not kept.
    }
    // Reached after success and failure alike, so one failing server cannot keep the search from
    // ending. The answer is stored before the count drops, since done reads the answers.
    gather->answers.insert(server, std::move(result));
    if (--gather->pending == 0 && gather->done)
        gather->done();
}

bool isZeroWidth(char16_t c)
{
    return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF;
}

// The text folded unit by unit (marks dropped, case folded, zero-width spaces
// left out), with the source unit of every folded unit.
struct Folded
{
    QString text;
    QList<qsizetype> source;
};

// One source unit can yield no folded unit, one or several, so folded positions differ from source
// positions. "a", a zero-width space and "b" fold to "ab" with sources 0 and 2.
Folded fold(const QString &text)
{
    Folded out;
    out.text.reserve(text.size());
    out.source.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isZeroWidth(c.unicode()))
            continue;
        QString piece;
        if (c.unicode() < 0x80) {
            piece = QString(c.toLower());
        } else {
            const QString decomposed = QString(c).normalized(QString::NormalizationForm_D);
            for (const QChar d : decomposed) {
                if (d.category() != QChar::Mark_NonSpacing)
                    piece.append(d);
            }
            piece = piece.toCaseFolded();
        }
        for (const QChar p : piece) {
            out.text.append(p);
            out.source.append(i);
        }
    }
    return out;
}

} // namespace

SessionSearchModel::SessionSearchModel(qint64 debounceMs, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_debounceMs(debounceMs)
    , m_clock(clock ? clock : &Clock::system())
{
}

SessionSearchModel::~SessionSearchModel()
{
    cancelRequests();
}

void SessionSearchModel::cancelRequests()
{
    // The requests of a search nobody waits for stop at once, instead of
    // running (and holding a relay stream) to their end.
    if (const std::shared_ptr<Cancellation> running = std::exchange(m_requests, nullptr))
        running->cancel();
}

void SessionSearchModel::update(const QString &query, ServerHub *hub)
{
    QList<Target> targets;
    QPointer<ServerHub> weakHub(hub);
    // Servers that are offline or have no API are left out here, so they are not listed as failed
    // either.
    if (hub) {
        // The store's session calls: the demo's connection has no HTTP client
        // of its own, and its server searches all the same.
        for (ServerConnection *c : hub->connections()) {
            if (c->store().connection().isOnline() && c->store().api())
                targets.append({ c->entry().id, c->displayName(), c->store().api() });
        }
    }
    // The lookup runs when the answers are merged, possibly long after this call, so it must allow
    // for a hub that has gone and reads the sessions as they are then.
    update(query, std::move(targets), [weakHub](const SessionKey &key) -> std::optional<SessionInfo> {
        if (!weakHub)
            return std::nullopt;
        for (ServerConnection *c : weakHub->connections()) {
            if (c->entry().id == key.server)
                return c->store().session(key.session);
        }
        return std::nullopt;
    });
}

void SessionSearchModel::update(const QString &query, QList<Target> targets, SessionLookup lookup)
{
    // Raised before the cancellation, so that a cancelled search that still completes finds its
    // generation stale and publishes nothing.
    ++m_generation;
    m_wait.cancel();
    cancelRequests();
    const QString trimmed = query.trimmed();
    // Compared before the members are overwritten, as the old values are needed to tell whether
    // observers must be notified.
    bool changed = m_highlighted.has_value() || trimmed != m_query;
    m_highlighted.reset();
    m_query = trimmed;
    // An empty query clears the results at once, without the debounce. For any other query the
    // previous groups stay in place until the new answers replace them.
    if (trimmed.isEmpty()) {
        changed = changed || !m_groups.isEmpty() || !m_failedServers.isEmpty() || m_isSearching;
        m_groups.clear();
        m_failedServers.clear();
        m_isSearching = false;
        if (changed)
            Q_EMIT this->changed();
        return;
    }
    changed = changed || !m_isSearching;
    m_isSearching = true;
    if (changed)
        Q_EMIT this->changed();
    const quint64 generation = m_generation;
    m_wait = m_clock->schedule(
        m_debounceMs, [this, generation, trimmed, targets = std::move(targets), lookup = std::move(lookup)]() mutable {
            if (generation == m_generation)
                run(generation, trimmed, std::move(targets), std::move(lookup));
        });
}

void SessionSearchModel::run(quint64 generation, QString query, QList<Target> targets, SessionLookup lookup)
{
    auto gather = std::make_shared<Gather>();
    // Set to the full count before the first ask(): a QCoro task starts running when called, and
    // one that finished at once could otherwise bring the count to zero too early.
    gather->pending = targets.size();
    QPointer<SessionSearchModel> self(this);
    // The callback is stored inside the Gather, so it holds a raw pointer to it; a shared pointer
    // would make the Gather own itself and never be freed. The caller's or the running ask()'s
    // shared pointer keeps it alive during the call.
    gather->done = [self, generation, query, targets, lookup, raw = gather.get()] {
        // A newer update owns the model now: this search applies nothing.
        if (!self || self->m_generation != generation)
            return;
        self->m_requests.reset();
        QStringList failed;
        QList<Answer> answers;
        // Walking the targets instead of the hash keeps groups and failed names in target order,
        // whichever server replied first.
        for (const Target &t : targets) {
            const auto it = raw->answers.constFind(t.server);
            if (it == raw->answers.cend() || !it->has_value())
                failed.append(t.name);
            else
                answers.append({ t.server, **it });
        }
        QList<SessionSearchGroup> groups = merge(answers, query, lookup);
        const bool changed = groups != self->m_groups || failed != self->m_failedServers || self->m_isSearching;
        self->m_groups = std::move(groups);
        self->m_failedServers = std::move(failed);
        self->m_isSearching = false;
        if (changed)
            Q_EMIT self->changed();
    };
    // Without targets no ask() would ever call done, and the model would stay in the searching
    // state.
    if (targets.isEmpty()) {
        gather->done();
        return;
    }
    m_requests = Cancellation::make();
    for (const Target &t : targets)
        ask(t.api, t.server, query, gather, m_requests);
}

QList<SessionSearchHitRow::Mark> SessionSearchModel::marks(const QString &query, const QString &text)
{
    QList<SessionSearchHitRow::Mark> out;
    const QString needle = fold(query).text;
    // A query of zero-width characters alone folds to nothing. An empty needle would match
    // everywhere without moving `from` forward, so the loop would not end.
    if (needle.isEmpty())
        return out;
    const Folded hay = fold(text);
    qsizetype from = 0;
    while (true) {
        const qsizetype at = hay.text.indexOf(needle, from);
        if (at < 0)
            break;
        const qsizetype start = hay.source[at];
        // Taken from the last matched unit rather than from the needle's length, so skipped
        // characters inside a match are covered: "ab" found in "a", zero-width space, "b" gives
        // start 0, last 2 and length 3.
        const qsizetype last = hay.source[at + needle.size() - 1];
        const qsizetype end = last + 1;
        if (end <= text.size())
            out.append({ start, end - start });
        // Continues behind the match, so marks do not overlap: "aa" in "aaa" gives one mark.
        from = at + needle.size();
    }
    return out;
}

QList<SessionSearchGroup> SessionSearchModel::merge(
    const QList<Answer> &answers, const QString &query, const SessionLookup &sessions)
{
    QList<SessionSearchGroup> groups;
    for (const auto &[server, results] : answers) {
        for (const ConversationSearchSession &reported : results.sessions) {
            SessionSearchGroup group;
            group.key = { server, reported.sessionId };
            group.session = sessions ? sessions(group.key) : std::nullopt;
            if (!group.session) {
                // A session the lookup does not know is titled with the start of its id and has no
                // folder.
                group.title = MarkedText::name(reported.sessionId.left(8));
            } else {
                const QString title = SessionRowTitle::cleanTitle(group.session->title);
                const QString folder = SidebarLayout::folderName(group.session->cwd);
                group.title = MarkedText::name(title.isEmpty() ? folder : title);
                group.folder = MarkedText::isolatedName(folder);
            }
            group.hitCount = reported.hitCount;
            for (qsizetype n = 0; n < reported.hits.size(); ++n) {
                const ConversationSearchHit &hit = reported.hits[n];
                SessionSearchHitRow row;
                // Server, session and hit index together keep ids distinct across groups, which
                // the highlight relies on.
                row.id = server + u'/' + reported.sessionId + u'/' + QString::number(n);
                row.kind = hit.kind;
                row.itemID = hit.itemId;
                row.boardVersion = hit.boardVersion;
                row.at = hit.at / 1000.0;
                row.snippet = hit.snippet;
                row.marks = marks(query, hit.snippet);
                group.hits.append(std::move(row));
            }
            groups.append(std::move(group));
        }
    }
    const auto latest = [](const SessionSearchGroup &g) {
        // A group without hits keeps minus infinity and sorts behind the groups that have some.
        double best = -std::numeric_limits<double>::infinity();
        for (const SessionSearchHitRow &h : g.hits)
            best = std::max(best, h.at);
        return best;
    };
    // Newest hit first; the stable sort leaves groups with equal times in target order, then in
    // the order their server reported.
    std::stable_sort(groups.begin(), groups.end(),
        [&latest](const SessionSearchGroup &a, const SessionSearchGroup &b) { return latest(a) > latest(b); });
    return groups;
}

void SessionSearchModel::setHighlighted(const std::optional<QString> &id)
{
    if (m_highlighted == id)
        return;
    m_highlighted = id;
    Q_EMIT changed();
}

void SessionSearchModel::moveHighlight(qsizetype offset)
{
    QStringList ids;
    for (const SessionSearchGroup &g : m_groups) {
        for (const SessionSearchHitRow &h : g.hits)
            ids.append(h.id);
    }
    if (ids.isEmpty()) {
        setHighlighted(std::nullopt);
        return;
    }
    // With no highlight, or one whose row is gone, any offset selects the first row. Otherwise the
    // move stops at the ends: from index 3 of 5, +4 gives 7, clamped to 4.
    const qsizetype index = m_highlighted ? ids.indexOf(*m_highlighted) : -1;
    if (index < 0) {
        setHighlighted(ids.first());
        return;
    }
    setHighlighted(ids.at(std::clamp<qsizetype>(index + offset, 0, ids.size() - 1)));
}

// Returns copies, so the result stays valid when a later search replaces the groups.
std::optional<std::pair<SessionSearchGroup, SessionSearchHitRow>> SessionSearchModel::highlightedHit() const
{
    if (!m_highlighted)
        return std::nullopt;
    for (const SessionSearchGroup &g : m_groups) {
        for (const SessionSearchHitRow &h : g.hits) {
            if (h.id == *m_highlighted)
                return std::pair { g, h };
        }
    }
    return std::nullopt;
}

} // namespace halvery
