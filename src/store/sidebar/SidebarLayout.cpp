/*
 * Turns a server's flat session and routine lists, a query and a saved order into the folder
 * groups of the sidebar. The constructor first splits off routine runs, then filters, then builds
 * groups in four passes: folders with current sessions, folders that match a search only through
 * archived sessions, folders with archived sessions alone, and folders with routines alone. A
 * shared set of already grouped paths keeps a folder from being listed twice, so the order of the
 * passes matters. Until the groups are built, sessions travel as pointers into the caller's list,
 * which has to stay unchanged meanwhile.
 */
#include "store/sidebar/SidebarLayout.h"

#include "store/app/SidebarOrderRules.h"
#include "store/composer/TextFold.h"
#include "store/sidebar/CodePointOrder.h"
#include "store/sidebar/StatusLight.h"
#include "net/text/HiddenMarks.h"

#include <algorithm>

namespace halvery {

namespace {

using Sessions = QList<const SessionInfo *>;

// Archiving is not considered here: only the status and the finish time decide. Pinned sessions
// need this test because a group's pinned list mixes live, finished and ended ones.
bool isLive(const SessionInfo &s)
{
    return s.status != SessionStatus::ended && !s.finishedAt;
}

// Folds candidate texts the way the query was folded; folder names are folded
// once per folder.
// The normalized form of a title or folder name, kept across layouts: a key
// typed into the search matches every title again, and titles rarely change.
const QString &normalizedText(const QString &text)
{
    // One memo per thread, so no lock is needed. The returned reference points into the hash and
    // holds only until the next call, which may insert or clear; use it at once or copy it.
    thread_local QHash<QString, QString> memo;
    const auto it = memo.constFind(text);
    if (it != memo.cend())
        return *it;
    // Caps the memo by dropping all of it at 8192 entries. Clearing has to come before the insert,
    // or the returned reference would point at a removed entry.
    if (memo.size() >= 8192)
        memo.clear();
    return *memo.insert(text, TextFold::normalized(text));
}

// One query, normalized once, tested against many texts. Make one per layout or filter call, since
// the folder results it remembers hold for that query alone.
class Matcher
{
public:
    explicit Matcher(const QString &query)
        : m_query(TextFold::normalized(query))
    {
    }

    // Tests the normalized query, so input that normalizes to nothing counts as no search at all.
    [[nodiscard]] bool isEmpty() const { return m_query.isEmpty(); }
    [[nodiscard]] bool matchesText(const QString &text) const
    {
        return m_query.isEmpty() || normalizedText(text).contains(m_query);
    }
    [[nodiscard]] bool matches(const SessionInfo &session)
    {
        if (m_query.isEmpty() || matchesText(session.title))
            return true;
        // The title is tried first; the folder result is then worked out once per path, so a
        // hundred sessions in one folder cost one folder match.
        auto it = m_folders.constFind(session.cwd);
        if (it == m_folders.cend())
            it = m_folders.insert(session.cwd, matchesText(SidebarLayout::folderName(session.cwd)));
        return *it;
    }

private:
    QString m_query;
    QHash<QString, bool> m_folders;
};

// The pointers must still refer to living sessions; after this the result no longer depends on
// them.
QList<SessionInfo> copied(const Sessions &sessions)
{
    QList<SessionInfo> out;
    out.reserve(sessions.size());
    for (const SessionInfo *s : sessions)
        out.append(*s);
    return out;
}

QStringList idsOf(const Sessions &sessions)
{
    QStringList ids;
    ids.reserve(sessions.size());
    for (const SessionInfo *s : sessions)
        ids.append(s->id);
    return ids;
}

// The sessions in the order of `ids`, each id taken from `byID`.
Sessions inOrder(const QStringList &ids, const Sessions &sessions)
{
    // Ids that already match position by position return the list as it is, without building the
    // two hashes below.
    if (ids.size() == sessions.size()) {
        bool same = true;
        for (qsizetype i = 0; i < ids.size() && same; ++i)
            same = ids[i] == sessions[i]->id;
        if (same)
            return sessions;
    }
    QHash<QString, Sessions> byID;
    for (const SessionInfo *s : sessions)
        byID[s->id].append(s);
    Sessions out;
    out.reserve(ids.size());
    QHash<QString, qsizetype> used;
    for (const QString &id : ids) {
        // Repeated ids are dealt out in input order: for ids a, b, a and sessions a1, b1, a2 the
        // result is a1, b1, a2. An id without a session left is skipped, so the result can be
        // shorter than the id list.
        const Sessions &list = byID[id];
        qsizetype &n = used[id];
        if (n < list.size())
            out.append(list[n++]);
    }
    return out;
}

Sessions arrangedSessions(const Sessions &sessions, const QStringList &manual)
{
    if (manual.isEmpty())
        return sessions;
    // Ordering is decided on ids alone and then mapped back to the sessions.
    return inOrder(SidebarOrderRules::arranged(idsOf(sessions), manual, true), sessions);
}

bool cwdLess(const QString &a, const QString &b)
{
    return codePointLess(a, b);
}

void sortRuns(Sessions &runs)
{
    // Newest run first. The id breaks ties, so runs created at the same moment do not depend on
    // the input order.
    std::stable_sort(runs.begin(), runs.end(), [](const SessionInfo *a, const SessionInfo *b) {
        if (a->createdAt != b->createdAt)
            return a->createdAt > b->createdAt;
        return codePointLess(a->id, b->id);
    });
}

// groupsOf over pointers, so the layout copies each session once.
struct PointerGroup
{
    QString cwd;
    Sessions pinned, sessions, finished, ended;
};

// Splits sessions by folder into live, finished and ended, orders the folders, then orders the
// sessions within each and lifts out the pinned ones. It does not look at the archive time, so
// callers that want archived sessions apart must leave them out of the input.
QList<PointerGroup> pointerGroups(const Sessions &input, const SidebarOrder &order)
{
    QHash<QString, Sessions> live, finished, ended;
    QStringList folderOrder; // first appearance
    for (const SessionInfo *s : input) {
        // Has to run before the session is added below; afterwards its folder would be found and
        // never recorded.
        if (!live.contains(s->cwd) && !finished.contains(s->cwd) && !ended.contains(s->cwd))
            folderOrder.append(s->cwd);
        // The ended status is tested first, so an ended session that also has a finish time lands
        // in the ended list and not in the finished one.
        if (s->status == SessionStatus::ended)
            ended[s->cwd].append(s);
        else if (!s->finishedAt)
            live[s->cwd].append(s);
        else
            finished[s->cwd].append(s);
    }

    struct Keyed
    {
        QString cwd;
        double key;
    };
    QList<Keyed> liveFolders, settledFolders;
    for (const QString &cwd : folderOrder) {
        const auto l = live.constFind(cwd);
        if (l != live.cend() && !l->isEmpty()) {
            // A live folder is keyed by its earliest live session, smallest first. With live times
            // 50 and 30 its key is 30, which puts it before a folder keyed 40; a newer session
            // joining therefore does not move the folder.
            double key = std::numeric_limits<double>::infinity();
            for (const SessionInfo *s : *l)
                key = std::min(key, s->liveSince.value_or(s->createdAt));
            liveFolders.append({ cwd, key });
            continue;
        }
        // A folder with nothing live is keyed by its latest update, largest first, so the most
        // recently touched one leads. Both sorts fall back to the path on equal keys, which keeps
        // the order definite.
        double key = -std::numeric_limits<double>::infinity();
        for (const SessionInfo *s : finished.value(cwd))
            key = std::max(key, s->updatedAt);
        for (const SessionInfo *s : ended.value(cwd))
            key = std::max(key, s->updatedAt);
        settledFolders.append({ cwd, key });
    }
    std::sort(liveFolders.begin(), liveFolders.end(),
        [](const Keyed &a, const Keyed &b) { return a.key != b.key ? a.key < b.key : cwdLess(a.cwd, b.cwd); });
    std::sort(settledFolders.begin(), settledFolders.end(),
        [](const Keyed &a, const Keyed &b) { return a.key != b.key ? a.key > b.key : cwdLess(a.cwd, b.cwd); });
    const auto names = [](const QList<Keyed> &list) {
        QStringList out;
        out.reserve(list.size());
        for (const Keyed &k : list)
            out.append(k.cwd);
        return out;
    };
    // The manual folder order is applied to the live and the settled folders separately, and the
    // live ones are put in front.
    const QStringList folders = SidebarOrderRules::arranged(names(liveFolders), order.folders, false)
        + SidebarOrderRules::arranged(names(settledFolders), order.folders, false);

    QList<PointerGroup> groups;
    groups.reserve(folders.size());
    for (const QString &cwd : folders) {
        const auto manual = order.sessions.constFind(cwd);
        const QStringList noList;
        const QStringList &manualList = manual == order.sessions.cend() ? noList : *manual;

        Sessions liveList = live.value(cwd);
        // Newest first; being stable, it keeps the input order for equal creation times. This is
        // the base order that the manual one is then applied to.
        std::stable_sort(liveList.begin(), liveList.end(),
            [](const SessionInfo *a, const SessionInfo *b) { return a->createdAt > b->createdAt; });
        liveList = arrangedSessions(liveList, manualList);

        Sessions finishedList = finished.value(cwd);
        // Finished sessions go by finish time, latest first, then by id. The manual session order
        // is not applied to them, unlike the live and ended lists.
        std::stable_sort(finishedList.begin(), finishedList.end(), [](const SessionInfo *a, const SessionInfo *b) {
            const double x = a->finishedAt.value_or(0);
            const double y = b->finishedAt.value_or(0);
            return x != y ? x > y : codePointLess(a->id, b->id);
        });
        const Sessions endedList = arrangedSessions(ended.value(cwd), manualList);

        PointerGroup group;
        group.cwd = cwd;
        if (!order.pinned.isEmpty()) {
            // Looks up pinned ids among this folder's sessions only, so a pinned id from another
            // folder finds nothing and is passed over. If two sessions share an id, the later zone
            // replaces the earlier: ended over finished over live.
            QHash<QString, const SessionInfo *> byID;
            for (const Sessions *zone :
                std::initializer_list<const Sessions *> { &liveList, &finishedList, &endedList }) {
                for (const SessionInfo *s : *zone)
                    byID.insert(s->id, s);
            }
            QSet<QString> seen;
            QSet<const SessionInfo *> pinnedSet;
            // Pinned sessions follow the order of the pinned list, whatever their state. A
            // repeated id counts once.
            for (const QString &id : order.pinned) {
                if (seen.contains(id))
                    continue;
                seen.insert(id);
                if (const SessionInfo *s = byID.value(id)) {
                    group.pinned.append(s);
                    pinnedSet.insert(s);
                }
            }
            // Removes by pointer and not by id, so just the session that was moved to the pinned
            // list leaves its zone. The remaining order is kept.
            const auto without = [&pinnedSet](const Sessions &zone) {
                if (pinnedSet.isEmpty())
                    return zone;
                Sessions out;
                for (const SessionInfo *s : zone) {
                    if (!pinnedSet.contains(s))
                        out.append(s);
                }
                return out;
            };
            group.sessions = without(liveList);
            group.finished = without(finishedList);
            group.ended = without(endedList);
        } else {
            group.sessions = liveList;
            group.finished = finishedList;
            group.ended = endedList;
        }
        groups.append(std::move(group));
    }
    return groups;
}

// Fills the four lists that come from the grouping; archived sessions and routines stay empty
// until the layout adds them.
SidebarGroup toGroup(const PointerGroup &group)
{
    SidebarGroup out;
    out.cwd = group.cwd;
    out.pinned = copied(group.pinned);
    out.sessions = copied(group.sessions);
    out.finished = copied(group.finished);
    out.ended = copied(group.ended);
    return out;
}

} // namespace

// ---------------------------------------------------------------- group

std::optional<qint64> SidebarGroup::count() const
{
    // Live sessions, pinned or not: two unpinned live ones plus one live and one finished pinned
    // give 3. Zero is reported as no value, and liveFolderIDs relies on that by testing only
    // whether a value is present.
    qint64 n = sessions.size();
    for (const SessionInfo &s : pinned)
        n += isLive(s) ? 1 : 0;
    if (n == 0)
        return std::nullopt;
    return n;
}

bool SidebarGroup::holdsSession(const QSet<QString> &ids) const
{
    // Pinned sessions need the live test; the sessions list holds live ones already, so membership
    // is enough there.
    for (const SessionInfo &s : pinned) {
        if (isLive(s) && ids.contains(s.id))
            return true;
    }
    for (const SessionInfo &s : sessions) {
        if (ids.contains(s.id))
            return true;
    }
    return false;
}

bool SidebarGroup::canRemoveFromSidebar() const
{
    // A pinned session blocks removal unless it has ended; being finished is not enough. Ended and
    // archived sessions do not block it.
    for (const SessionInfo &s : pinned) {
        if (s.status != SessionStatus::ended)
            return false;
    }
    return sessions.isEmpty() && finished.isEmpty() && routines.isEmpty();
}

// The pointers lead into this group's own pinned list, so they last only while the group exists
// and that list is unchanged.
QList<const SessionInfo *> SidebarGroup::livePinned() const
{
    QList<const SessionInfo *> out;
    for (const SessionInfo &s : pinned) {
        if (isLive(s))
            out.append(&s);
    }
    return out;
}

// ---------------------------------------------------------------- layout

SidebarLayout::SidebarLayout(const QList<SessionInfo> &sessions, const QString &query, const SidebarOrder &order,
    const QList<RoutineInfo> &routines, double nowMs)
    : order(order)
{
    Matcher matcher(query);
    isSearching = !matcher.isEmpty();

    // A session counts as a routine run only if its routine is in the given list. Runs of an
    // unlisted routine fall through to the ordinary sessions and so stay visible in their folder.
    QSet<QString> routineIDs;
    for (const RoutineInfo &r : routines)
        routineIDs.insert(r.id);
    Sessions ordinary;
    ordinary.reserve(sessions.size());
    QHash<QString, Sessions> runsByRoutine;
    for (const SessionInfo &s : sessions) {
        if (s.routine && routineIDs.contains(s.routine->id))
            runsByRoutine[s.routine->id].append(&s);
        else
            ordinary.append(&s);
    }

    // Routines and their runs.
    QList<RoutineInfo> keptRoutines;
    // A routine whose name matches keeps all its runs. Otherwise it keeps just the matching runs,
    // and is dropped if there are none: with five runs of which two match, it is listed with those
    // two.
    for (const RoutineInfo &routine : routines) {
        Sessions runs = runsByRoutine.value(routine.id);
        if (!matcher.matchesText(routine.name)) {
            Sessions matching;
            for (const SessionInfo *s : runs) {
                if (matcher.matches(*s))
                    matching.append(s);
            }
            if (matching.isEmpty())
                continue;
            runs = matching;
        }
        sortRuns(runs);
        // Stored for routines with an error too. The folder passes below read their runs from this
        // hash, so it must be complete before them.
        routineSessionsByID.insert(routine.id, copied(runs));
        keptRoutines.append(routine);
    }
    QHash<QString, QList<RoutineInfo>> routinesByFolder;
    QStringList routineFolders; // first appearance
    {
        QList<RoutineInfo> withError;
        for (const RoutineInfo &r : keptRoutines) {
            // A routine with an error goes to the list at the end and not to its folder, so by
            // itself it does not cause a folder to be listed.
            if (r.error) {
                withError.append(r);
                continue;
            }
            if (!routinesByFolder.contains(r.folder))
                routineFolders.append(r.folder);
            routinesByFolder[r.folder].append(r);
        }
        for (auto it = routinesByFolder.begin(); it != routinesByFolder.end(); ++it)
            *it = sortedByName(std::move(*it));
        endRoutines = sortedByName(std::move(withError));
    }

    // Matching ordinary sessions, archived ones by folder.
    Sessions current;
    current.reserve(ordinary.size());
    QHash<QString, Sessions> archivedByFolder;
    QStringList archivedFolders; // first appearance
    QSet<QString> foldersWithCurrent; // any non-archived ordinary session, query ignored
    // The folder is noted before the query is tested. That later tells a folder whose current
    // sessions are merely hidden by the search from one that has archived sessions only.
    for (const SessionInfo *s : ordinary) {
        if (!s->archivedAt)
            foldersWithCurrent.insert(s->cwd);
        if (!matcher.matches(*s))
            continue;
        if (s->archivedAt) {
            if (!archivedByFolder.contains(s->cwd))
                archivedFolders.append(s->cwd);
            archivedByFolder[s->cwd].append(s);
        } else {
            current.append(s);
        }
    }

    QList<PointerGroup> base = pointerGroups(current, order);
    QSet<QString> grouped;
    for (const PointerGroup &g : base)
        grouped.insert(g.cwd);

    // While searching: folders whose archived sessions match but whose others
    // do not keep their place after the matching folders.
    QSet<QString> searchOnly;
    // Say a folder has a current session "build" and an archived one "fix", and the query is
    // "fix": it has no group yet but does have a current session, so it lands here. Without a
    // query each current session matches and its folder is grouped, so this set stays empty.
    for (const QString &cwd : archivedFolders) {
        if (!grouped.contains(cwd) && foldersWithCurrent.contains(cwd))
            searchOnly.insert(cwd);
    }
    if (!searchOnly.isEmpty()) {
        Sessions others;
        for (const SessionInfo *s : ordinary) {
            if (!s->archivedAt && searchOnly.contains(s->cwd))
                others.append(s);
        }
        // The hidden current sessions serve only to give these folders their usual order among
        // themselves. The groups are added with empty lists, and fill then supplies the archived
        // matches.
        for (const PointerGroup &g : pointerGroups(others, order)) {
            base.append(PointerGroup { g.cwd, {}, {}, {}, {} });
            grouped.insert(g.cwd);
        }
    }

    // Adds the parts that do not come from the grouping: archived sessions, latest archived first
    // with ties by id, and the folder's routines with their runs.
    const auto fill = [&](SidebarGroup &group) {
        const auto archived = archivedByFolder.constFind(group.cwd);
        if (archived != archivedByFolder.cend()) {
            Sessions list = *archived;
            std::stable_sort(list.begin(), list.end(), [](const SessionInfo *a, const SessionInfo *b) {
                const double x = a->archivedAt.value_or(0);
                const double y = b->archivedAt.value_or(0);
                return x != y ? x > y : codePointLess(a->id, b->id);
            });
            group.archived = copied(list);
        }
        group.routines = routinesByFolder.value(group.cwd);
        group.routineSessions = routineSessions(group.routines, routineSessionsByID);
    };

    // The sum is an upper bound, since a folder can appear in more than one of the three lists but
    // gets one group.
    groups.reserve(base.size() + archivedFolders.size() + routineFolders.size());
    for (const PointerGroup &g : base) {
        groups.append(toGroup(g));
        fill(groups.last());
    }

    // Folders that hold only archived sessions: listed while searching, or
    // while active in the last seven days and not removed since.
    struct Activity
    {
        QString cwd;
        double last;
    };
    QList<Activity> archivedOnly;
    {
        QHash<QString, double> lastActivity;
        // Starts at 0 and takes the latest update over all of the folder's ordinary sessions,
        // including those the query hides. All of them are archived here, because folders with a
        // current session were excluded.
        for (const QString &cwd : archivedFolders) {
            if (!grouped.contains(cwd) && !foldersWithCurrent.contains(cwd))
                lastActivity.insert(cwd, 0);
        }
        if (!lastActivity.isEmpty()) {
            for (const SessionInfo *s : ordinary) {
                auto it = lastActivity.find(s->cwd);
                if (it != lastActivity.end())
                    *it = std::max(*it, s->updatedAt);
            }
        }
        for (const QString &cwd : archivedFolders) {
            const auto it = lastActivity.constFind(cwd);
            if (it == lastActivity.cend())
                continue;
            const double last = *it;
            // Activity must be strictly later than the removal: removed at 1000 with the last
            // update at 1000 stays hidden, while an update at 1001 brings the folder back if it is
            // also inside the window. A search ignores both conditions.
            const auto removed = order.removed.constFind(cwd);
            const bool recent
                = last >= nowMs - kArchivedFolderWindowMs && (removed == order.removed.cend() || last > *removed);
            if (isSearching || recent)
                archivedOnly.append({ cwd, last });
        }
        std::sort(archivedOnly.begin(), archivedOnly.end(), [](const Activity &a, const Activity &b) {
            return a.last != b.last ? a.last > b.last : cwdLess(a.cwd, b.cwd);
        });
    }
    for (const Activity &a : archivedOnly) {
        SidebarGroup group;
        group.cwd = a.cwd;
        fill(group);
        groups.append(std::move(group));
        // Keeps the routine pass from adding the same folder again.
        grouped.insert(a.cwd);
    }

    // Folders that hold only routines.
    struct Named
    {
        QString cwd;
        QString name;
    };
    QList<Named> routineOnly;
    // A folder whose archived sessions were too old or removed is not marked as grouped, so it can
    // still arrive here through its routines. It is then listed with the routines alone, without
    // its archived sessions.
    for (const QString &cwd : routineFolders) {
        if (!grouped.contains(cwd))
            routineOnly.append({ cwd, folderName(cwd) });
    }
    // Ordered by the last path component, then by the full path, so two folders of the same name
    // in different places keep a fixed order.
    std::sort(routineOnly.begin(), routineOnly.end(), [](const Named &a, const Named &b) {
        const int c = compareCodePoints(a.name, b.name);
        return c != 0 ? c < 0 : cwdLess(a.cwd, b.cwd);
    });
    for (const Named &n : routineOnly) {
        SidebarGroup group;
        group.cwd = n.cwd;
        group.routines = routinesByFolder.value(n.cwd);
        group.routineSessions = routineSessions(group.routines, routineSessionsByID);
        groups.append(std::move(group));
    }
}

// Grouping and ordering alone, with no query and no routines. Archived sessions in the input are
// sorted by their status and finish time like the others.
QList<SidebarGroup> SidebarLayout::groupsOf(const QList<SessionInfo> &sessions, const SidebarOrder &order)
{
    Sessions input;
    input.reserve(sessions.size());
    for (const SessionInfo &s : sessions)
        input.append(&s);
    QList<SidebarGroup> out;
    for (const PointerGroup &g : pointerGroups(input, order))
        out.append(toGroup(g));
    return out;
}

// Keeps the input order; a session passes on its title or its folder name. An empty query returns
// the whole list.
QList<SessionInfo> SidebarLayout::filter(const QList<SessionInfo> &sessions, const QString &query)
{
    Matcher matcher(query);
    if (matcher.isEmpty())
        return sessions;
    QList<SessionInfo> out;
    for (const SessionInfo &s : sessions) {
        if (matcher.matches(s))
            out.append(s);
    }
    return out;
}

// Looks at routine names only. The layout is wider: it also keeps a routine for the sake of a
// matching run.
QList<RoutineInfo> SidebarLayout::filter(const QList<RoutineInfo> &routines, const QString &query)
{
    const Matcher matcher(query);
    if (matcher.isEmpty())
        return routines;
    QList<RoutineInfo> out;
    for (const RoutineInfo &r : routines) {
        if (matcher.matchesText(r.name))
            out.append(r);
    }
    return out;
}

QList<RoutineInfo> SidebarLayout::sortedByName(QList<RoutineInfo> routines)
{
    if (routines.size() < 2)
        return routines;
    // Each name is normalized once up front instead of in every comparison; the index leads back
    // to the routine.
    QList<std::pair<QString, qsizetype>> keys;
    keys.reserve(routines.size());
    for (qsizetype i = 0; i < routines.size(); ++i)
        keys.append({ TextFold::normalized(routines[i].name), i });
    // The comparison reads ids from the routines, so these may be moved out only after the sort.
    // Each index occurs once, so none is moved twice.
    std::sort(keys.begin(), keys.end(), [&routines](const auto &a, const auto &b) {
        const int c = compareCodePoints(a.first, b.first);
        return c != 0 ? c < 0 : codePointLess(routines[a.second].id, routines[b.second].id);
    });
    QList<RoutineInfo> out;
    out.reserve(routines.size());
    for (const auto &key : keys)
        out.append(std::move(routines[key.second]));
    return out;
}

// The same order that the layout gives a group's archived list; a session without an archive time
// counts as 0 and goes last.
QList<SessionInfo> SidebarLayout::newestArchivedFirst(QList<SessionInfo> sessions)
{
    std::stable_sort(sessions.begin(), sessions.end(), [](const SessionInfo &a, const SessionInfo &b) {
        const double x = a.archivedAt.value_or(0);
        const double y = b.archivedAt.value_or(0);
        return x != y ? x > y : codePointLess(a.id, b.id);
    });
    return sessions;
}

QHash<QString, QList<SessionInfo>> SidebarLayout::routineSessions(
    const QList<RoutineInfo> &routines, const QHash<QString, QList<SessionInfo>> &runsByID)
{
    QHash<QString, QList<SessionInfo>> out;
    // Each given routine gets an entry, with an empty list if it has no runs.
    for (const RoutineInfo &r : routines)
        out.insert(r.id, runsByID.value(r.id));
    return out;
}

QString SidebarLayout::folderName(const QString &path)
{
    // Trailing slashes are dropped, but one character is always left: "/a/b/" ends at 4, its last
    // slash before that is at 2, and the name is "b". For "/" nothing remains after the slash, so
    // the path itself is returned; a path without a slash is its own name.
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == u'/')
        --end;
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    const QString name = path.mid(slash + 1, end - slash - 1);
    return name.isEmpty() ? path : name;
}

QString SidebarLayout::shownFolderName(const QString &path)
{
    // For display only; matching and sorting in the layout use the plain folder name.
    return HiddenMarks::revealed(folderName(path));
}

std::optional<SessionInfo> SidebarLayout::attention(const QList<SessionInfo> &sessions)
{
    QList<const SessionInfo *> pointers;
    pointers.reserve(sessions.size());
    for (const SessionInfo &s : sessions)
        pointers.append(&s);
    // Returns a copy, so the result does not depend on the given list.
    if (const SessionInfo *s = attentionOf(pointers))
        return *s;
    return std::nullopt;
}

// Picks the session that most needs the user: the first candidate whose light shows permission,
// otherwise the first candidate, otherwise null. The result is one of the given pointers.
const SessionInfo *SidebarLayout::attentionOf(const QList<const SessionInfo *> &sessions)
{
    const SessionInfo *first = nullptr;
    for (const SessionInfo *s : sessions) {
        bool candidate = false;
        // An archived session qualifies only when it waits for permission, even if it is finished.
        // An unarchived one must be unfinished, and also qualifies when idle with input wanted and
        // no background work.
        if (s->archivedAt) {
            candidate = s->status == SessionStatus::permission;
        } else if (!s->finishedAt) {
            candidate = s->status == SessionStatus::permission
                || (s->status == SessionStatus::idle && (!s->background || s->background->isEmpty())
                    && s->attention == SessionAttention::input);
        }
        if (!candidate)
            continue;
        // A permission light ends the search at once, even when an earlier candidate was already
        // noted.
        if (StatusLight(*s, false, false) == StatusLight::permission)
            return s;
        if (!first)
            first = s;
    }
    return first;
}

QStringList SidebarLayout::liveFolderIDs() const
{
    QStringList out;
    for (const SidebarGroup &g : groups) {
        if (g.count())
            out.append(g.cwd);
    }
    return out;
}

QStringList SidebarLayout::listedFolderIDs() const
{
    QStringList out;
    for (const SidebarGroup &g : groups) {
        // Leaves out folders that hold nothing but routines.
        if (!g.pinned.isEmpty() || !g.sessions.isEmpty() || !g.finished.isEmpty() || !g.ended.isEmpty()
            || !g.archived.isEmpty())
            out.append(g.cwd);
    }
    return out;
}

QHash<QString, QStringList> SidebarLayout::liveSessionIDsByFolder() const
{
    QHash<QString, QStringList> out;
    for (const SidebarGroup &g : groups) {
        QStringList ids;
        // Live pinned sessions come first, then the other live ones. Folders without any get no
        // entry.
        for (const SessionInfo *s : g.livePinned())
            ids.append(s->id);
        for (const SessionInfo &s : g.sessions)
            ids.append(s.id);
        if (!ids.isEmpty())
            out.insert(g.cwd, ids);
    }
    return out;
}

// The pointer leads into the layout's own groups and holds only while they are unchanged; null
// means the folder is not listed.
const SidebarGroup *SidebarLayout::group(const QString &cwd) const
{
    for (const SidebarGroup &g : groups) {
        if (g.cwd == cwd)
            return &g;
    }
    return nullptr;
}

} // namespace halvery
