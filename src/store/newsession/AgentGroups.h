#pragma once

// The agent picker's lists: a folder's agents grouped (Recent, Project,
// User, private plug-ins, plug-ins, Built-in), filtered by the search text,
// the recently used agent names of a folder, and the keyboard stops of the
// groups. Pure functions.

#include "net/text/MarkedText.h"
#include "wire/server/AgentEntry.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace halvery {

struct AgentGroupKind
{
    enum class Case { recent, project, user, privatePlugin, plugin, builtIn };
    Case kind = Case::recent;
    // The plug-in key of the two plug-in cases; empty otherwise.
    QString key;

    bool operator==(const AgentGroupKind &) const = default;
};

[[nodiscard]] inline size_t qHash(const AgentGroupKind &kind, size_t seed = 0) noexcept
{
    return qHashMulti(seed, int(kind.kind), kind.key);
}

struct AgentRow
{
    // The full name: the row's identity and the value chosen.
    QString name;
    // What the picker shows: the server's words with their hidden
    // characters as marks.
    MarkedText shownName;
    MarkedText description;

    bool operator==(const AgentRow &) const = default;
};

struct AgentGroup
{
    AgentGroupKind kind;
    MarkedText title; // a plug-in's name as the server gives it, marked
    QList<AgentRow> rows; // never empty in a built list
    bool isFoldable = false;
    bool isOpen = true;

    bool operator==(const AgentGroup &) const = default;
};

// Where the picker's keyboard highlight can rest.
struct AgentPickerStop
{
    enum class Kind { none, agent, fold };
    Kind kind = Kind::none;
    // The agent's full name, or the plug-in key of a fold header.
    QString value;

    static AgentPickerStop none() { return {}; }
    static AgentPickerStop agent(QString name) { return { Kind::agent, std::move(name) }; }
    static AgentPickerStop fold(QString key) { return { Kind::fold, std::move(key) }; }

    bool operator==(const AgentPickerStop &) const = default;
};

[[nodiscard]] inline size_t qHash(const AgentPickerStop &stop, size_t seed = 0) noexcept
{
    return qHashMulti(seed, int(stop.kind), stop.value);
}

namespace AgentGroups {

// At most this many agents head the list as Recent.
inline constexpr qsizetype kRecentLimit = 5;

[[nodiscard]] QList<AgentGroup> build(const QList<AgentEntry> &agents, const QStringList &recent, const QString &query,
    const QSet<QString> &openedPlugins);
// The distinct agents of the folder's sessions, newest session first (ties
// by ascending id).
[[nodiscard]] QStringList recentNames(const QList<SessionInfo> &sessions, const QString &folder);
// none, then per group its fold header (plug-ins) and, when open, its rows.
[[nodiscard]] QList<AgentPickerStop> stops(const QList<AgentGroup> &groups);

// The plug-in group an agent of a plug-in source belongs to: `plugin`, else
// the name before a colon that is not its first character, else the name.
[[nodiscard]] QString pluginKey(const AgentEntry &agent);
// Whether `a` sorts before `b`: canonically composed, then by code points.
[[nodiscard]] bool keyLess(const QString &a, const QString &b);

} // namespace AgentGroups

} // namespace halvery
