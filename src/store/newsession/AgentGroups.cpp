/*
 * Groups a flat agent list for the picker and derives which stops the keyboard can reach. Building
 * filters by the search text, takes out the recent agents, sorts the rest into groups by source
 * and emits these in a fixed order, skipping empty ones. The intermediate lists hold pointers into
 * the caller's agent list, which must stay unchanged until the build returns.
 */
#include "store/newsession/AgentGroups.h"

#include <QtCore/QHash>
#include <QtCore/QMap>

#include <algorithm>

namespace halvery::AgentGroups {

namespace {

// Lower-casing can leave text that is no longer composed, hence the second normalization. The
// query and the searched fields must both take this form, or equal-looking text would not match.
QString searchForm(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C).toLower().normalized(QString::NormalizationForm_C);
}

// The name before its first colon when that colon is not the first character.
std::optional<QString> colonPrefix(const QString &name)
{
    // indexOf gives -1 without a colon and 0 for a leading one, and neither yields a prefix.
    // "tools:lint" gives "tools" and "a:b:c" gives "a".
    const qsizetype colon = name.indexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    return name.left(colon);
}

struct Bucket
{
    QString key;
    QList<const AgentEntry *> agents;
};

// Adds the agent to the bucket with this key, or starts a new bucket at the end, so agents keep
// their input order within a bucket.
void addTo(QList<Bucket> &buckets, const QString &key, const AgentEntry *agent)
{
    for (Bucket &bucket : buckets) {
        if (bucket.key == key) {
            bucket.agents.append(agent);
            return;
        }
    }
    buckets.append(Bucket { key, { agent } });
}

// Shortens only the displayed name: under the key "tools", "tools:lint" shows as "lint" while the
// row keeps the full name as its identity. A name without that prefix, possible when the agent's
// plugin field supplied the key, is shown whole.
AgentRow rowOf(const AgentEntry &agent, const QString *groupKey)
{
    QString shown = agent.name;
    if (groupKey) {
        const QString prefix = *groupKey + u':';
        if (agent.name.startsWith(prefix))
            shown = agent.name.mid(prefix.size());
    }
    return AgentRow { agent.name, MarkedText::name(shown), MarkedText::prose(agent.description) };
}

QList<AgentRow> rowsOf(const QList<const AgentEntry *> &agents, const QString *groupKey = nullptr)
{
    QList<AgentRow> rows;
    rows.reserve(agents.size());
    for (const AgentEntry *agent : agents)
        rows.append(rowOf(*agent, groupKey));
    return rows;
}

} // namespace

QString pluginKey(const AgentEntry &agent)
{
    if (agent.plugin)
        return *agent.plugin;
    return colonPrefix(agent.name).value_or(agent.name);
}

bool keyLess(const QString &a, const QString &b)
{
    // Code points and UTF-16 units order differently beyond U+FFFF: U+1F600 begins with the unit
    // 0xD83D and would sort before U+FF01 by units, but sorts after it here.
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

QList<AgentGroup> build(const QList<AgentEntry> &agents, const QStringList &recent, const QString &query,
    const QSet<QString> &openedPlugins)
{
    // A query of blanks alone trims to nothing and keeps every agent.
    const QString search = searchForm(query.trimmed());
    const bool isSearching = !search.isEmpty();

    QList<const AgentEntry *> kept;
    for (const AgentEntry &agent : agents) {
        if (!isSearching || searchForm(agent.name).contains(search) || searchForm(agent.description).contains(search))
            kept.append(&agent);
    }
    QHash<QString, const AgentEntry *> byName;
    for (const AgentEntry *agent : std::as_const(kept)) {
        // The first agent with a given name wins; a plain insert would let a later one replace it.
        if (!byName.contains(agent->name))
            byName.insert(agent->name, agent);
    }

    QList<const AgentEntry *> recentAgents;
    QSet<QString> taken;
    for (const QString &name : recent) {
        if (recentAgents.size() >= kRecentLimit)
            break;
        if (taken.contains(name))
            continue;
        // A name that was filtered out or is not in the list gives null here and does not use up
        // one of the five places.
        if (const AgentEntry *agent = byName.value(name)) {
            taken.insert(name);
            recentAgents.append(agent);
        }
    }

    QList<const AgentEntry *> project, user, builtIn;
    QList<Bucket> privatePlugins, plugins;
    for (const AgentEntry *agent : std::as_const(kept)) {
        // An agent shown under Recent is not repeated in its own group.
        if (taken.contains(agent->name))
            continue;
        // Without a source the name decides: a colon prefix puts the agent among the plug-ins, and
        // any other name counts as a user agent.
        if (!agent->source) {
            if (const std::optional<QString> prefix = colonPrefix(agent->name))
                addTo(plugins, *prefix, agent);
            else
                user.append(agent);
            continue;
        }
        switch (*agent->source) {
        case AgentSource::project:
            project.append(agent);
            break;
        case AgentSource::user:
            user.append(agent);
            break;
        case AgentSource::builtIn:
            builtIn.append(agent);
            break;
        case AgentSource::privatePlugin:
            addTo(privatePlugins, pluginKey(*agent), agent);
            break;
        case AgentSource::plugin:
            addTo(plugins, pluginKey(*agent), agent);
            break;
        }
    }
    const auto byKey = [](const Bucket &a, const Bucket &b) { return keyLess(a.key, b.key); };
    // keyLess treats keys that differ only in composition as equal; the stable sort keeps such
    // buckets in the order they were first seen.
    std::stable_sort(privatePlugins.begin(), privatePlugins.end(), byKey);
    std::stable_sort(plugins.begin(), plugins.end(), byKey);

    using Case = AgentGroupKind::Case;
    QList<AgentGroup> groups;
    const auto plain = [&](Case kind, const QString &title, const QList<const AgentEntry *> &list) {
        if (!list.isEmpty())
            groups.append(AgentGroup { { kind, {} }, MarkedText::name(title), rowsOf(list), false, true });
    };
    plain(Case::recent, QStringLiteral("Recent"), recentAgents);
    plain(Case::project, QStringLiteral("Project"), project);
    plain(Case::user, QStringLiteral("User"), user);
    for (const Bucket &bucket : std::as_const(privatePlugins))
        groups.append(AgentGroup { { Case::privatePlugin, bucket.key }, MarkedText::name(bucket.key),
            rowsOf(bucket.agents, &bucket.key), false, true });
    for (const Bucket &bucket : std::as_const(plugins)) {
        // A search opens every plug-in group so that no match hides behind a fold. The opened set
        // is left alone and applies again once the query is blank.
        const bool open = isSearching || openedPlugins.contains(bucket.key);
        groups.append(AgentGroup { { Case::plugin, bucket.key }, MarkedText::name(bucket.key),
            rowsOf(bucket.agents, &bucket.key), true, open });
    }
    plain(Case::builtIn, QStringLiteral("Built-in"), builtIn);
    return groups;
}

QStringList recentNames(const QList<SessionInfo> &sessions, const QString &folder)
{
    QList<const SessionInfo *> used;
    for (const SessionInfo &session : sessions) {
        if (session.cwd == folder && session.agent)
            used.append(&session);
    }
    std::stable_sort(used.begin(), used.end(), [](const SessionInfo *a, const SessionInfo *b) {
        if (a->createdAt != b->createdAt)
            return a->createdAt > b->createdAt;
        return a->id < b->id;
    });
    QStringList names;
    // The sort put the newest session first, so keeping a name's first occurrence ranks each agent
    // by its latest use: sessions with a, b, a from newest to oldest give a, b.
    for (const SessionInfo *session : std::as_const(used)) {
        if (!names.contains(*session->agent))
            names.append(*session->agent);
    }
    return names;
}

QList<AgentPickerStop> stops(const QList<AgentGroup> &groups)
{
    // The none stop is there even without groups, so the list is never empty; AgentPickerModel
    // relies on that when it takes the first element or clamps an index.
    QList<AgentPickerStop> list { AgentPickerStop::none() };
    for (const AgentGroup &group : groups) {
        if (group.isFoldable && group.kind.kind == AgentGroupKind::Case::plugin)
            list.append(AgentPickerStop::fold(group.kind.key));
        // A closed group adds no row stops, so moving the highlight cannot land on a hidden row.
        if (group.isFoldable && !group.isOpen)
            continue;
        for (const AgentRow &row : group.rows)
            list.append(AgentPickerStop::agent(row.name));
    }
    return list;
}

} // namespace halvery::AgentGroups
