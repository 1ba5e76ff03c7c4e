/*
 * Keeps the picker's query, highlight, open flag and opened plug-ins, and emits changed for each
 * change to them. The groups are not cached but rebuilt from this state on each call to groups(),
 * while move and normalize work on the list they are given, which should therefore match the
 * current state.
 */
#include "store/newsession/AgentPickerModel.h"

namespace halvery {

QList<AgentGroup> AgentPickerModel::groups() const
{
    return AgentGroups::build(m_agents, m_recent, m_query, m_openedPlugins);
}

void AgentPickerModel::setOpen(bool isOpen)
{
    if (isOpen == m_isOpen)
        return;
    m_isOpen = isOpen;
    Q_EMIT changed();
}

void AgentPickerModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT changed();
}

void AgentPickerModel::setHighlight(const AgentPickerStop &highlight)
{
    if (highlight == m_highlight)
        return;
    m_highlight = highlight;
    Q_EMIT changed();
}

void AgentPickerModel::open(const std::optional<QString> &selected)
{
    setOpen(true);
    setQuery(QString());
    if (!m_openedPlugins.isEmpty()) {
        m_openedPlugins.clear();
        Q_EMIT changed();
    }
    setHighlight(selected ? AgentPickerStop::agent(*selected) : AgentPickerStop::none());
}

void AgentPickerModel::update(const QList<AgentEntry> &agents, const QStringList &recent)
{
    if (agents != m_agents) {
        m_agents = agents;
        Q_EMIT changed();
    }
    if (recent != m_recent) {
        m_recent = recent;
        Q_EMIT changed();
    }
    // Built after both lists are stored, so the highlight is judged against the new agents.
    const QList<AgentGroup> built = groups();
    // An agent highlight stays while its row exists, even inside a closed plug-in group. normalize
    // alone would reset it there, since stops() leaves out the rows of closed groups.
    if (m_highlight.kind == AgentPickerStop::Kind::agent) {
        for (const AgentGroup &group : built) {
            for (const AgentRow &row : group.rows) {
                if (row.name == m_highlight.value)
                    return;
            }
        }
    }
    normalize(built);
}

void AgentPickerModel::normalize(const QList<AgentGroup> &groups)
{
    const QList<AgentPickerStop> list = AgentGroups::stops(groups);
    if (!list.contains(m_highlight))
        setHighlight(list.first());
}

void AgentPickerModel::move(int step, const QList<AgentGroup> &groups)
{
    const QList<AgentPickerStop> list = AgentGroups::stops(groups);
    // A highlight that is not a stop gives -1 and counts as index 0, so a step of 1 then lands on
    // index 1. The clamp halts at either end instead of wrapping round.
    const qsizetype at = std::max<qsizetype>(0, list.indexOf(m_highlight));
    const qsizetype target = std::clamp<qsizetype>(at + step, 0, list.size() - 1);
    setHighlight(list[target]);
}

void AgentPickerModel::togglePlugin(const QString &key)
{
    // remove returns false when the key was absent, which is the case where it has to be added.
    if (!m_openedPlugins.remove(key))
        m_openedPlugins.insert(key);
    Q_EMIT changed();
}

// The outer optional tells whether a choice was made, the inner one which: an agent's name, or
// empty for the none stop. A fold header only toggles its group, leaves the picker open and
// returns no choice.
std::optional<std::optional<QString>> AgentPickerModel::activate(const QList<AgentGroup> &)
{
    switch (m_highlight.kind) {
    case AgentPickerStop::Kind::agent: {
        // Copied before setOpen, because a slot on its changed signal could alter m_highlight.
        const QString name = m_highlight.value;
        setOpen(false);
        return std::optional<QString>(name);
    }
    case AgentPickerStop::Kind::none:
        setOpen(false);
        return std::optional<QString>();
    case AgentPickerStop::Kind::fold:
        togglePlugin(m_highlight.value);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace halvery
