/*
 * Builds the queue of sessions that wait for the user and steps through it. Each connection's
 * sessions are filtered by attention and sorted, then the lists are merged into one order across
 * servers. The functions keep no state: every call works from the lists it is given, so a caller
 * passes its current key to move on.
 */
#include "store/hub/ApprovalQueue.h"

#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/sidebar/CodePointOrder.h"

#include <algorithm>
#include <limits>

namespace halvery::ApprovalQueue {

namespace {

// A missing time becomes infinity, so it sorts after every finite wait, and two missing times tie
// and fall through to the next criterion.
double waitKey(const SessionInfo &s)
{
    return s.waitingSince.value_or(std::numeric_limits<double>::infinity());
}

// Ids compare by code point once brought to one canonical form.
bool idLess(const QString &a, const QString &b)
{
    // An accented letter stored as one code point or as letter plus combining mark compares equal
    // here.
    return codePointLess(a.normalized(QString::NormalizationForm_C), b.normalized(QString::NormalizationForm_C));
}

QList<SessionInfo> ordered(QList<SessionInfo> sessions)
{
    std::stable_sort(sessions.begin(), sessions.end(), [](const SessionInfo &a, const SessionInfo &b) {
        const double x = waitKey(a);
        const double y = waitKey(b);
        if (x != y)
            return x < y;
        return idLess(a.id, b.id);
    });
    return sessions;
}

template <class Keep> QList<SessionInfo> kept(const QList<SessionInfo> &sessions, Keep keep)
{
    QList<SessionInfo> out;
    for (const SessionInfo &s : sessions) {
        // The attention check must come before the dereference, since a session may have none.
        if (!s.archivedAt && s.attention && keep(*s.attention))
            out.append(s);
    }
    return ordered(std::move(out));
}

} // namespace

QList<SessionInfo> waiting(const QList<SessionInfo> &sessions)
{
    return kept(sessions, [](SessionAttention a) { return a == SessionAttention::permission; });
}

QList<SessionInfo> needsYou(const QList<SessionInfo> &sessions)
{
    return kept(
        sessions, [](SessionAttention a) { return a == SessionAttention::permission || a == SessionAttention::input; });
}

QList<NeedsYouEntry> merged(const QList<QList<NeedsYouEntry>> &perServer)
{
    struct Tagged
    {
        qsizetype tag;
        // Points into perServer, which outlives the sort, so sorting moves small records instead
        // of whole sessions.
        const NeedsYouEntry *entry;
    };
    QList<Tagged> all;
    for (qsizetype i = 0; i < perServer.size(); ++i) {
        for (const NeedsYouEntry &e : perServer[i])
            all.append({ i, &e });
    }
    std::stable_sort(all.begin(), all.end(), [](const Tagged &a, const Tagged &b) {
        const double x = waitKey(a.entry->session);
        const double y = waitKey(b.entry->session);
        if (x != y)
            return x < y;
        // The server decides before the id: with equal waits, id "b" on server 0 precedes id "a"
        // on server 1.
        if (a.tag != b.tag)
            return a.tag < b.tag;
        return idLess(a.entry->key.session, b.entry->key.session);
    });
    QList<NeedsYouEntry> out;
    out.reserve(all.size());
    for (const Tagged &t : all)
        out.append(*t.entry);
    return out;
}

std::optional<SessionKey> next(const std::optional<SessionKey> &current, const QList<NeedsYouEntry> &queue)
{
    if (queue.isEmpty())
        return std::nullopt;
    if (current) {
        for (qsizetype j = 0; j < queue.size(); ++j) {
            if (queue[j].key != *current)
                continue;
            if (queue.size() == 1)
                return std::nullopt;
            // With three entries and the current one at index 2, (2 + 1) % 3 gives 0, the oldest
            // wait.
            return queue[(j + 1) % queue.size()].key;
        }
    }
    return queue.first().key;
}

QList<NeedsYouEntry> needsYou(const ServerHub &hub)
{
    QList<QList<NeedsYouEntry>> perServer;
    for (ServerConnection *c : hub.connections()) {
        QList<NeedsYouEntry> entries;
        for (const SessionInfo &s : needsYou(c->store().sessions()))
            entries.append({ SessionKey { c->entry().id, s.id }, s });
        // Empty lists are added too, so a list's index is its connection's position in the hub.
        perServer.append(std::move(entries));
    }
    return merged(perServer);
}

} // namespace halvery::ApprovalQueue
