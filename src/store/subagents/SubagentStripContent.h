#pragma once

// What the subagent strip shows of one session: the subagent rows of the
// current and of earlier turns, the running and the ended scripts, the current
// and earlier workflows, and what derives from them (the flat list in display
// order, the keyboard's stops, lookups by row id). A value: built once, the
// flat list made when it is built.

#include "store/subagents/StripListEntry.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace halvery {

class SubagentStripContent
{
public:
    struct Parts
    {
        QList<SubagentStripRow> shown; // the current turn's runs, each followed by its descendants
        QList<SubagentStripRow> earlier {}; // runs that ended before the latest prompt
        QList<ScriptStripRow> scripts {}; // running, in background-task order
        QList<ScriptStripRow> earlierScripts {}; // ended, latest chat item first
        QList<WorkflowGroup> workflows {};
        QList<WorkflowGroup> earlierWorkflows {};
        QHash<QString, QString> agentTaskRows {}; // background agent task id -> subagent row id
        std::optional<QString> sessionFolder {};

        bool operator==(const Parts &) const = default;
    };

    struct PhaseRef
    {
        WorkflowGroup group;
        WorkflowPhaseRow phase;
        bool operator==(const PhaseRef &) const = default;
    };

    using PhaseOpen = std::function<bool(const WorkflowGroup &, const WorkflowPhaseRow &)>;
    using WorkflowOpen = std::function<bool(const WorkflowGroup &)>;
    using AgentOpen = std::function<bool(const QString &)>;

    SubagentStripContent() = default;
    explicit SubagentStripContent(Parts parts);

    [[nodiscard]] const Parts &parts() const { return m_parts; }
    [[nodiscard]] const QList<SubagentStripRow> &shown() const { return m_parts.shown; }
    [[nodiscard]] const QList<SubagentStripRow> &earlier() const { return m_parts.earlier; }
    [[nodiscard]] const QList<ScriptStripRow> &scripts() const { return m_parts.scripts; }
    [[nodiscard]] const QList<ScriptStripRow> &earlierScripts() const { return m_parts.earlierScripts; }
    [[nodiscard]] const QList<WorkflowGroup> &workflows() const { return m_parts.workflows; }
    [[nodiscard]] const QList<WorkflowGroup> &earlierWorkflows() const { return m_parts.earlierWorkflows; }
    [[nodiscard]] const QHash<QString, QString> &agentTaskRows() const { return m_parts.agentTaskRows; }
    [[nodiscard]] const std::optional<QString> &sessionFolder() const { return m_parts.sessionFolder; }

    // The strip's entries in display order (the earlier part is not among them).
    [[nodiscard]] const QList<StripListEntry> &listed() const { return m_listed; }
    // Nothing at all to show, current or earlier.
    [[nodiscard]] bool isEmpty() const;
    // Something of the current part runs (earlier workflows and scripts aside).
    [[nodiscard]] bool hasRunning() const;
    // How many rows the earlier part holds.
    [[nodiscard]] qsizetype earlierCount() const;

    // The row ids keyboard focus visits, in display order.
    [[nodiscard]] QStringList navigableIDs(bool isEarlierOpen, const PhaseOpen &isPhaseOpen,
        const WorkflowOpen &isWorkflowOpen, const AgentOpen &isAgentOpen) const;
    // Whether the scripts under an agent row are unfolded when the user has not chosen.
    [[nodiscard]] bool agentOpensByDefault(const QString &rowID) const;
    // The scripts the flat list places under an agent row.
    [[nodiscard]] QList<ScriptStripRow> scriptsUnder(const QString &rowID) const;
    [[nodiscard]] bool hasScriptsUnder(const QString &rowID) const { return m_withScripts.contains(rowID); }

    [[nodiscard]] std::optional<ScriptStripRow> script(const QString &rowID) const;
    [[nodiscard]] std::optional<WorkflowGroup> workflow(const QString &rowID) const;
    [[nodiscard]] std::optional<PhaseRef> phase(const QString &rowID) const;
    [[nodiscard]] std::optional<PhaseRef> phaseContaining(const QString &agentRowID) const;

    bool operator==(const SubagentStripContent &other) const { return m_parts == other.m_parts; }

private:
    [[nodiscard]] QList<StripListEntry> makeListed() const;

    Parts m_parts;
    QList<StripListEntry> m_listed;
    // The agent rows that open by default, found once.
    QSet<QString> m_opensByDefault;
    // The agent rows the flat list places scripts under, found once.
    QSet<QString> m_withScripts;
};

} // namespace halvery
