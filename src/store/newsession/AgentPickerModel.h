#pragma once

// The agent picker's state: open or not, the search text, the folder's
// agents and recent names, the keyboard highlight and the unfolded plug-in
// groups; `groups()` is built anew from them at every read. One per
// new-session sheet, kept between openings of the popover; GUI thread only.

#include "store/newsession/AgentGroups.h"

#include <QtCore/QObject>

#include <optional>

namespace halvery {

class AgentPickerModel final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] bool isOpen() const { return m_isOpen; }
    [[nodiscard]] const QString &query() const { return m_query; }
    [[nodiscard]] const QList<AgentEntry> &agents() const { return m_agents; }
    [[nodiscard]] const QStringList &recent() const { return m_recent; }
    [[nodiscard]] const AgentPickerStop &highlight() const { return m_highlight; }
    [[nodiscard]] const QSet<QString> &openedPlugins() const { return m_openedPlugins; }
    [[nodiscard]] QList<AgentGroup> groups() const;

    void setOpen(bool isOpen);
    void setQuery(const QString &query); // leaves the highlight alone
    void setHighlight(const AgentPickerStop &highlight);

    // Opens with an empty search, every plug-in group folded, the highlight
    // on the chosen agent (even one that is no stop) or on none.
    void open(const std::optional<QString> &selected);
    // New inputs; the highlight stays on an agent still listed (a folded
    // group counts), else moves to a valid stop.
    void update(const QList<AgentEntry> &agents, const QStringList &recent);
    void normalize(const QList<AgentGroup> &groups);
    // One stop up (-1) or down (+1), clamped; from an unlisted highlight
    // the move counts from the first stop.
    void move(int step, const QList<AgentGroup> &groups);
    void togglePlugin(const QString &key);
    // Acts on the highlight: an agent or none closes and gives the choice
    // (an inner none: no agent); a fold header flips and gives nothing.
    std::optional<std::optional<QString>> activate(const QList<AgentGroup> &groups);

Q_SIGNALS:
    void changed();

private:
    bool m_isOpen = false;
    QString m_query;
    QList<AgentEntry> m_agents;
    QStringList m_recent;
    AgentPickerStop m_highlight;
    QSet<QString> m_openedPlugins;
};

} // namespace halvery
